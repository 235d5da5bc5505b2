#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/utf8_text.h"

namespace tg {

Rect layout_rect(const GameObject& object) {
    Rect parent = object.parent() ? layout_rect(*object.parent()) : Rect{{0.0f, 0.0f}, kReferenceSize};
    auto* r = object.get_component<RectLayout>();
    if (!r || object.get_component<Canvas>()) return r ? Rect{{0.0f, 0.0f}, kReferenceSize} : parent;
    glm::vec2 size = parent.size();
    Rect out;
    out.min = parent.min + r->anchor_min * size + r->offset_min;
    out.max = parent.min + r->anchor_max * size + r->offset_max;
    return out;
}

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
    HitResult hit = hit_test(engine, layout_rect(o).center());
    if (hit.button == &b) return {};
    if (!hit.widget) return "nothing at its centre takes taps";
    return "covered by " + hit.widget->path();
}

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

bool blocks_taps(const GameObject& object) {
    bool blocking = false;
    if (auto* img = object.get_component<Image>(); img && img->enabled() && img->raycast_target) blocking = true;
    if (auto* t = object.get_component<Text>(); t && t->enabled() && (t->background.a > 0.0f || t->raycast_target))
        blocking = true;
    if (auto* s = object.get_component<Slider>(); s && s->enabled()) blocking = true;
    if (auto* f = object.get_component<InputField>(); f && f->enabled()) blocking = true;
    return blocking && group_blocks(object);
}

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
    std::stable_sort(canvases.begin(), canvases.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
    std::vector<GameObject*> out;
    for (auto& c : canvases) collect(c.object, out);
    return out;
}

std::optional<Rect> ui_clip_rect(const GameObject& object) {
    std::optional<Rect> clip;
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        auto* v = o->get_component<ScrollView>();
        if (!v || !v->enabled()) continue;
        Rect r = layout_rect(*o);
        if (clip) {
            r.min = glm::max(r.min, clip->min);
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
    auto listeners = listeners_;
    for (auto& fn : listeners) e.guarded(game_object().path() + " click", fn);
}

std::vector<std::string> Button::bound_operations() const {
    std::vector<std::string> out;
    for (auto& b : on_click) out.push_back(b.label());
    return out;
}

float Slider::clamp(float v) const {
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

void Slider::set_value_without_notify(float v) { value_ = clamp(v); }

float Slider::normalized() const {
    return max_value == min_value ? 0.0f : (value_ - min_value) / (max_value - min_value);
}

void Slider::set_value(float v) {
    float next = clamp(v);
    if (next == value_) return;
    value_ = next;
    if (!has_engine()) return;
    Engine& e = engine();
    for (auto& b : on_value_changed)
        if (b.invoke) e.guarded(b.call, [&b, next] { b.invoke(Value(next)); });
    auto listeners = listeners_;
    for (auto& fn : listeners) e.guarded(game_object().path() + " value", [&fn, next] { fn(next); });
}

std::size_t InputField::room() const {
    if (character_limit <= 0) return std::string::npos;
    std::size_t used = utf8_length(text), limit = static_cast<std::size_t>(character_limit);
    return used < limit ? limit - used : 0;
}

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
