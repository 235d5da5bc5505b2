/*
 * Works out where widgets land on the screen and which of them a point hits, and runs the
 * callbacks of buttons, sliders and text fields. Placement runs from the root down and carries two
 * rectangles per object, one in the 1920x1080 design and one on the real canvas; the difference
 * between them decides how far a child moves. Hit testing walks the draw order backwards over
 * those rectangles, then looks upwards for a button. Layout is not cached, so each query walks the
 * parents again and follows the tree as it stands. Callbacks go through the engine's guarded call,
 * scene bindings first and code listeners after.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/utf8_text.h"

namespace tg {

namespace {

constexpr float kBannerStrip = 50.0f;

struct Placed {
    Rect design;  // as the scene was made, on 1920x1080
    Rect actual;  // on this screen
};

// One axis of a rect pinned at the parent's low corner: `lo`, `hi` from the parent's corner in
// the design, `d` the parent's design length; the parent's actual span `pmin`..`pmax` and the
// safe span `safe_lo`..`safe_hi` of the screen `0`..`whole`.
void place_axis(float lo, float hi, float d, float pmin, float pmax, float safe_lo, float safe_hi, float whole,
                float& out_lo, float& out_hi) {
    // A parent smaller than its design counts as having no extra room: children keep their
    // designed offsets and are not squeezed.
    float extra = std::max(pmax - pmin - d, 0.0f);
    float edge = 0.25f * d;  // within a quarter of an edge counts as kept to it
    // With d = 1920 the edge zone is 480. A rect at 1500..1900 is near the high edge only, so in a
    // parent 2400 wide it moves by the extra 480 to 1980..2380.
    bool near_lo = lo <= edge, near_hi = hi >= d - edge;
    float shift = 0.0f, grow = 0.0f;
    if (near_lo && near_hi) {
        if (lo <= 0.02f * d && hi >= 0.98f * d) grow = extra;  // a backdrop: stretches
        else shift = extra * 0.5f;                           // a card: stays centred
    } else if (near_lo) {
        // Only a parent reaching into the notch's margin pushes its children out of it.
        if (pmin >= 0.0f && pmin < safe_lo) shift = safe_lo - pmin;
    } else if (near_hi) {
        shift = extra;
        // Gives back only what the parent itself has past the safe edge: a parent ending at 2400
        // with the safe edge at 2310 pulls its children in by 90. A parent that already ends at
        // 2310 adds nothing, so nesting does not apply the margin twice.
        if (pmax <= whole && pmax > safe_hi) shift -= pmax - safe_hi;
    } else if (d > 0.0f) {
        // The centre keeps its share of the width: 800..1000 in 1920 has its centre at 900, so 480
        // of extra room moves it by 225.
        shift = extra * ((lo + hi) * 0.5f / d);
    }
    out_lo = pmin + lo + shift;
    out_hi = pmin + hi + shift + grow;
}

// Returns the rect on the real canvas and writes the designed one to `design`, which the object's
// own children need as their parent size. The design rect keeps the plain offsets even where
// device pixels scale the real one.
Rect place_child(const Screen& screen, const Placed& parent, const RectLayout& r, float dip, Rect& design) {
    glm::vec2 k = r.device_pixels ? glm::vec2(dip) : glm::vec2(1.0f);
    glm::vec2 omin = r.offset_min * k, omax = r.offset_max * k;
    glm::vec2 dsize = parent.design.size(), asize = parent.actual.size();
    design.min = parent.design.min + r.anchor_min * dsize + r.offset_min;
    design.max = parent.design.min + r.anchor_max * dsize + r.offset_max;
    Rect out;
    out.min = parent.actual.min + r.anchor_min * asize + omin;
    out.max = parent.actual.min + r.anchor_max * asize + omax;
    glm::vec2 safe_lo{screen.safe_insets.x, screen.safe_insets.y};
    glm::vec2 safe_hi = screen.canvas - glm::vec2(screen.safe_insets.z, screen.safe_insets.w);
    for (int a = 0; a < 2; ++a) {
        // Each axis is judged alone. Only one with both anchors at 0 needs the edge rule; other
        // anchors already follow the parent's real size, and device-pixel offsets are real sizes.
        if (r.anchor_min[a] != 0.0f || r.anchor_max[a] != 0.0f || r.device_pixels) continue;
        place_axis(r.offset_min[a], r.offset_max[a], dsize[a], parent.actual.min[a], parent.actual.max[a], safe_lo[a],
                   safe_hi[a], screen.canvas[a], out.min[a], out.max[a]);
    }
    // Banners hang in a strip along the top, 50 device-independent pixels high, which the design
    // keeps as its top 50 reference pixels. Where a real banner is taller than that, what stands
    // just under the strip, where the taller banner would cover it, keeps its gap under it.
    float grown = kBannerStrip * (screen.reference_per_dip - 1.0f);
    // The 0.75 matches the edge zone of place_axis: a rect reaching further down is kept to the
    // bottom and must not be pushed down.
    bool top_kept = r.anchor_min.y == 0.0f && r.anchor_max.y == 0.0f && !r.device_pixels &&
                    r.offset_max.y < dsize.y * 0.75f;
    // At 1.5 reference pixels per dip the strip grows from 50 to 75. A widget starting at 60 moves
    // to 85 and keeps its gap of 10; one starting at 80 is already clear and stays. The parent
    // must start at the screen's top, so children of a parent that was itself moved down are not
    // moved again.
    if (grown > 0.0f && top_kept && parent.actual.min.y <= 0.0f && parent.actual.min.y > -0.5f &&
        r.offset_min.y >= kBannerStrip && r.offset_min.y < kBannerStrip + grown) {
        out.min.y += grown;
        out.max.y += grown;
    }
    return out;
}

const Screen& screen_of(const GameObject& object) {
    static const Screen fallback{};
    return object.engine() ? object.engine()->device().screen : fallback;
}

// Recurses to the root first. An object without a RectLayout passes its parent's rects through,
// and a Canvas with one still fills the whole screen, its own offsets ignored.
Placed place(const GameObject& object, const Screen& screen) {
    Placed whole{{{0.0f, 0.0f}, kReferenceSize}, {{0.0f, 0.0f}, screen.canvas}};
    Placed parent = object.parent() ? place(*object.parent(), screen) : whole;
    auto* r = object.get_component<RectLayout>();
    if (!r) return parent;
    if (object.get_component<Canvas>()) return whole;
    Placed out;
    out.actual = place_child(screen, parent, *r, screen.reference_per_dip, out.design);
    return out;
}

}  // namespace

Rect layout_rect(const GameObject& object) { return place(object, screen_of(object)).actual; }

Rect place_on_screen(const Screen& screen, Rect design) {
    RectLayout r;
    r.anchor_min = r.anchor_max = glm::vec2(0.0f);
    r.offset_min = design.min;
    r.offset_max = design.max;
    Placed whole{{{0.0f, 0.0f}, kReferenceSize}, {{0.0f, 0.0f}, screen.canvas}};
    Rect unused;
    // The dip factor of 1 has no effect, as `device_pixels` stays false; the banner shift still
    // uses the screen's own ratio.
    return place_child(screen, whole, r, 1.0f, unused);
}

// The smaller ratio lets the whole design fit, and the floor of 1 pixel keeps the result above
// zero for callers that divide by it.
float reference_scale(glm::vec2 size) {
    glm::vec2 s = glm::max(size, glm::vec2(1.0f));
    return std::min(s.x / kReferenceSize.x, s.y / kReferenceSize.y);
}

Screen screen_for_window(glm::vec2 size, float pixels_per_dip, glm::vec4 insets) {
    Screen screen;
    glm::vec2 s = glm::max(size, glm::vec2(1.0f));
    screen.upright = s.y > s.x;
    // A 1280x960 window gives min(0.667, 0.889) = 0.667, so the canvas becomes 1920x1440: the
    // width fits exactly and the spare height becomes extra canvas. At 2 pixels per dip, one dip
    // is then 3 reference pixels.
    float k = reference_scale(s);
    // A screen held upright still lays out landscape (under the turn-sideways notice).
    screen.canvas = screen.upright ? kReferenceSize : glm::max(s / k, kReferenceSize);
    screen.reference_per_dip = std::max(pixels_per_dip, 0.01f) / k;
    screen.safe_insets = screen.upright ? glm::vec4(0.0f) : glm::max(insets, glm::vec4(0.0f)) / k;
    return screen;
}

// The object's own group counts too, and one refusing group anywhere above is enough. Disabled
// groups are passed over.
bool group_interactable(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->get_component<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

std::string why_not_tappable(const Engine& engine, const Button& b) {
    const GameObject& o = b.game_object();
    if (o.destroy_requested()) return "going away";
    if (!o.active_self()) return "inactive";
    if (!o.active_in_hierarchy()) return "under an inactive parent";
    if (!b.enabled()) return "its Button is disabled";
    if (!b.interactable) return "not interactable";
    if (!group_interactable(o)) return "in a group that is not interactable";
    // The object's own state is checked first because a hit test would only show what lies at the
    // centre, not why the button refuses. The same point is used by tap_button, so the two agree.
    HitResult hit = hit_test(engine, layout_rect(o).center());
    if (hit.button == &b) return {};
    if (!hit.widget) return "nothing at its centre takes taps";
    return "covered by " + hit.widget->path();
}

// Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
float group_alpha(const GameObject& object) {
    float a = 1.0f;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->get_component<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

static bool group_blocks(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->get_component<CanvasGroup>(); g && g->enabled() && !g->blocks_raycasts) return false;
    return true;
}

// Does not look at whether the object is active; hit_test passes in only objects from the draw
// order, which leaves inactive branches out.
bool blocks_taps(const GameObject& object) {
    bool blocking = false;
    if (auto* img = object.get_component<Image>(); img && img->enabled() && img->raycast_target) blocking = true;
    if (auto* t = object.get_component<Text>(); t && t->enabled() && (t->background.a > 0.0f || t->raycast_target))
        blocking = true;
    if (auto* s = object.get_component<Slider>(); s && s->enabled()) blocking = true;
    if (auto* f = object.get_component<InputField>(); f && f->enabled()) blocking = true;
    return blocking && group_blocks(object);
}

// A parent goes in before its children, so children draw over it and, read backwards, are hit
// first.
static void collect(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->active_self()) return;
    out.push_back(o);
    for (auto& ch : o->children()) collect(ch.get(), out);
}

std::vector<GameObject*> ui_draw_order(const Engine& engine) {
    struct Root {
        GameObject* object;
        int order;
    };
    std::vector<Root> canvases;
    std::function<void(GameObject*)> find = [&](GameObject* o) {
        if (!o->active_self()) return;
        // A disabled Canvas does not end the search, so an enabled one below it still becomes a
        // root of its own. Widgets with no enabled Canvas above them are not listed.
        if (auto* c = o->get_component<Canvas>(); c && c->enabled()) {
            canvases.push_back({o, c->sort_order});
            return;  // nested canvases draw with their parent
        }
        for (auto& ch : o->children()) find(ch.get());
    };
    // The active scene first, persistent objects (advert overlays) after it at equal order.
    std::vector<GameObject*> roots = engine.roots();
    std::stable_partition(roots.begin(), roots.end(), [](GameObject* r) { return !r->persistent(); });
    for (GameObject* r : roots) find(r);
    // Must be stable: canvases of equal order keep the scene order found above, with persistent
    // ones last and so on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
    std::vector<GameObject*> out;
    for (auto& c : canvases) collect(c.object, out);
    return out;
}

std::optional<Rect> ui_clip_rect(const GameObject& object) {
    std::optional<Rect> clip;
    // Starts at the parent, so a scroll view is clipped by those around it but not by its own box.
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        auto* v = o->get_component<ScrollView>();
        if (!v || !v->enabled()) continue;
        Rect r = layout_rect(*o);
        if (clip) {
            r.min = glm::max(r.min, clip->min);
            // Boxes that do not overlap give a size of zero, not a negative one: 0..100 with
            // 200..300 becomes 200..200.
            r.max = glm::max(glm::min(r.max, clip->max), r.min);
        }
        clip = r;
    }
    return clip;
}

HitResult hit_test(const Engine& engine, glm::vec2 point) {
    HitResult res;
    auto order = ui_draw_order(engine);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        if (!blocks_taps(*o) || !layout_rect(*o).contains(point)) continue;
        // What a scroll view has moved out of its box can be neither seen nor tapped.
        if (auto clip = ui_clip_rect(*o); clip && !clip->contains(point)) continue;
        res.widget = o;
        break;
    }
    if (!res.widget) return res;
    for (GameObject* o = res.widget; o; o = o->parent()) {
        // The nearest enabled Button ends the walk even when it refuses the tap, so a greyed-out
        // button does not hand it to one further up. `widget` stays set in that case, with
        // `button` null.
        if (auto* b = o->get_component<Button>(); b && b->enabled()) {
            if (b->interactable && o->active_in_hierarchy() && group_interactable(*o)) res.button = b;
            break;
        }
    }
    return res;
}

bool tap_button(Engine& engine, Button& button) {
    HitResult hit = hit_test(engine, layout_rect(button.game_object()).center());
    if (hit.button != &button) return false;
    button.click();
    return true;
}

void Button::click() {
    Engine& e = engine();
    for (auto& b : on_click) {
        if (!b.invoke) {
            e.log().error("button " + game_object().path() + ": " + b.call + " is not bound");
            continue;
        }
        e.guarded(b.label(), [&b] { b.invoke(b.arg); });
    }
    // Copied because a listener may add or remove listeners, which would upset a loop over the
    // member; such changes count from the next click.
    auto listeners = listeners_;
    for (auto& fn : listeners) e.guarded(game_object().path() + " click", fn);
}

std::vector<std::string> Button::bound_operations() const {
    std::vector<std::string> out;
    for (auto& b : on_click) out.push_back(b.label());
    return out;
}

float Slider::clamp(float v) const {
    // Accepts bounds given the wrong way round, as std::clamp requires its low bound not to exceed
    // the high one.
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

void Slider::set_value_without_notify(float v) { value_ = clamp(v); }

float Slider::normalized() const {
    // An empty range reads as 0 and avoids dividing by zero. Swapped bounds still run from minimum
    // to maximum: 7.5 between 10 and 0 is 0.25.
    return max_value == min_value ? 0.0f : (value_ - min_value) / (max_value - min_value);
}

void Slider::set_value(float v) {
    float next = clamp(v);
    // Compared after clamping, so dragging on past the end of the track calls nobody again.
    if (next == value_) return;
    value_ = next;
    if (!has_engine()) return;
    Engine& e = engine();
    // Every callback gets `next`, so one that sets the slider again does not change what the rest
    // of this round receives.
    for (auto& b : on_value_changed)
        if (b.invoke) e.guarded(b.call, [&b, next] { b.invoke(Value(next)); });
    auto listeners = listeners_;
    for (auto& fn : listeners) e.guarded(game_object().path() + " value", [&fn, next] { fn(next); });
}

// Text already over the limit leaves 0; the unsigned subtraction would otherwise wrap to a huge
// number.
std::size_t InputField::room() const {
    if (character_limit <= 0) return std::string::npos;
    std::size_t used = utf8_length(text), limit = static_cast<std::size_t>(character_limit);
    return used < limit ? limit - used : 0;
}

// Unlike the slider there is no check for an unchanged value, so setting the same text again runs
// the handlers again. Without an engine the text is stored and nothing is called.
void InputField::set_text(std::string t) {
    if (character_limit > 0) t.resize(utf8_prefix(t, static_cast<std::size_t>(character_limit)).size());
    text = std::move(t);
    if (!has_engine()) return;
    Engine& e = engine();
    for (auto& b : on_end_edit)
        if (b.invoke) e.guarded(b.call, [&b, this] { b.invoke(Value(text)); });
    auto listeners = listeners_;
    for (auto& fn : listeners) e.guarded(game_object().path() + " text", [&fn, this] { fn(text); });
}

}  // namespace tg
