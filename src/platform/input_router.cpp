/*
 * Feeds pointer, wheel, key and text events into the engine's touch list and the widgets they
 * reach. A press is hit-tested on the way down and remembers what it took hold of; moves act on
 * that hold, and the release clicks or focuses if it lands on the same widget. Methods that call
 * other tapped methods raise a depth count after telling the tap, which keeps the inner calls
 * unheard. begin_frame belongs before a frame's events, since it drops finished touches and clears
 * the movement that later events add up.
 */
#include "platform/input_router.h"

#include <algorithm>
#include <cctype>

#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"
#include "platform/utf8_text.h"

namespace tg {

namespace {

bool same_key(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which a byte of UTF-8
               // text can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool takes_input(const GameObject& o, bool interactable) {
    return interactable && o.active_in_hierarchy() && group_interactable(o);
}

// The scroll-bar handle's extent along its axis, in reference pixels.
struct HandleSpan {
    float start, length, track_start, track_length;
};
HandleSpan handle_span(const Scrollbar& sb, const Rect& r) {
    float track = sb.vertical ? r.size().y : r.size().x;
    // The handle never gets shorter than a twentieth of the track, so a very long list still
    // leaves something to grab.
    float len = track * std::clamp(sb.size, 0.05f, 1.0f);
    float v = std::clamp(sb.value, 0.0f, 1.0f);
    // Vertical bars run upside down, since y grows downwards and value 1 is the top. On a track
    // from y = 100 to 300 with size 0.25 the handle is 50 long and starts at 100 for value 1, at
    // 250 for value 0.
    float from = sb.vertical ? r.min.y + (1.0f - v) * (track - len) : r.min.x + v * (track - len);
    return {from, len, sb.vertical ? r.min.y : r.min.x, track};
}

}  // namespace

InputTap* InputRouter::outer_tap() const { return depth_ == 0 ? engine_.service<InputTap>() : nullptr; }

InputRouter::Press* InputRouter::find(std::int64_t pointer) {
    for (auto& p : presses_)
        if (p.pointer == pointer) return &p;
    return nullptr;
}

void InputRouter::begin_frame() {
    Input& in = engine_.input();
    // A finished touch stays in the list for the rest of the frame it ended in, so that frame can
    // still see its last phase.
    std::erase_if(in.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : in.touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }
    in.scroll_wheel = 0.0f;
}

void InputRouter::pointer_down(std::int64_t pointer, glm::vec2 at) {
    if (InputTap* t = outer_tap()) t->pointer_down(pointer, at);
    Nested nested(*this);
    // A second press from a pointer that is already down cancels the first, so presses_ holds at
    // most one entry per pointer.
    if (find(pointer)) pointer_up(pointer, at, true);
    Input& in = engine_.input();
    // The lowest number not in the list: with 0 and 2 present the new finger gets 1. Touches that
    // ended this frame still hold theirs.
    int id = 0;
    while (std::any_of(in.touches.begin(), in.touches.end(), [id](const Touch& t) { return t.finger_id == id; })) ++id;
    in.touches.push_back({id, at, glm::vec2(0.0f), TouchPhase::Began});

    Press p;
    p.pointer = pointer;
    p.finger_id = id;
    p.start = p.last = at;
    hover_ = at;
    HitResult hit = hit_test(engine_, at);
    if (hit.button) {
        p.button = hit.button;
        hit.button->pressed = true;
    }
    if (GameObject* w = hit.widget) {
        if (auto* s = w->get_component<Slider>(); s && s->enabled() && takes_input(*w, s->interactable)) p.slider = s;
        if (auto* sb = w->get_component<Scrollbar>(); sb && sb->enabled() && takes_input(*w, true)) {
            p.scrollbar = sb;
            HandleSpan h = handle_span(*sb, layout_rect(*w));
            float along = sb->vertical ? at.y : at.x;
            // A press on the bare track counts as holding the handle's middle, so the drag at the
            // end of this method brings the handle centred under the finger, as far as the track
            // allows.
            p.grab = along >= h.start && along <= h.start + h.length ? (along - h.start) / h.length : 0.5f;
        }
        if (auto* f = w->get_component<InputField>(); f && f->enabled() && takes_input(*w, f->interactable)) p.field = f;
        // Sliders and scroll bars keep their drags; anything else inside a list may scroll it.
        if (!p.slider && !p.scrollbar)
            if (ScrollView* v = enclosing_scroll_view(*w); v && takes_input(v->game_object(), true)) p.view = v;
    }
    // Touching anywhere but the field being edited ends the edit, as on a phone.
    if (focus_ && p.field.get() != focus_.get()) end_edit();
    presses_.push_back(p);
    // Run at once, so a slider or scroll bar answers the press itself without waiting for a move.
    drag(presses_.back(), at);
}

void InputRouter::drag(Press& p, glm::vec2 at) {
    if (ScrollView* v = p.view.get()) {
        if (!p.scrolling && glm::length(at - p.start) >= kScrollSlop && v->can_scroll()) {
            // The finger is moving the list, not pressing what it started on.
            p.scrolling = true;
            // Moves below the slop had already advanced last. Going back to the start makes the
            // first scroll cover the whole way: from y = 100 to 80 it is 20, not just the final
            // step.
            p.last = p.start;
            if (Button* b = p.button.get()) b->pressed = false;
            p.button = nullptr;
            p.field = nullptr;
        }
        if (p.scrolling) v->scroll_by(p.last - at);
        p.last = at;
    }
    if (Slider* s = p.slider.get()) {
        Rect r = layout_rect(s->game_object());
        float n = r.size().x > 0.0f ? std::clamp((at.x - r.min.x) / r.size().x, 0.0f, 1.0f) : 0.0f;
        // A slider from 0 to 10 whose rect starts at x = 100 and is 200 wide gets 2.5 for a finger
        // at x = 150. A rect without width gives the minimum.
        s->set_value(s->min_value + n * (s->max_value - s->min_value));
    }
    if (Scrollbar* sb = p.scrollbar.get()) {
        HandleSpan h = handle_span(*sb, layout_rect(sb->game_object()));
        float free = h.track_length - h.length;
        // When the handle fills the track there is nowhere to go; the value stays, and the
        // division below is avoided.
        if (free > 0.0f) {
            float start = (sb->vertical ? at.y : at.x) - p.grab * h.length;
            float n = std::clamp((start - h.track_start) / free, 0.0f, 1.0f);
            // The inverse of handle_span. On the track from 100 to 300 with a 50-long handle held
            // at its middle, a finger at y = 155 puts the start at 130, so n is 0.2 and the value
            // 0.8.
            sb->value = sb->vertical ? 1.0f - n : n;
        }
    }
}

// Moves the finger's live touch to `at`, adding to this frame's movement.
Touch* InputRouter::follow(int finger_id, glm::vec2 at) {
    for (Touch& t : engine_.input().touches) {
        if (t.finger_id != finger_id || t.phase == TouchPhase::Ended) continue;
        // Added up, since several moves may arrive in one frame: steps of 3 and 4 leave a delta of
        // 7.
        t.delta += at - t.position;
        t.position = at;
        return &t;
    }
    return nullptr;
}

void InputRouter::pointer_hover(glm::vec2 at) {
    if (InputTap* t = outer_tap()) t->pointer_hover(at);
    hover_ = at;
}

void InputRouter::pointer_move(std::int64_t pointer, glm::vec2 at) {
    if (InputTap* t = outer_tap()) t->pointer_move(pointer, at);
    hover_ = at;
    Press* p = find(pointer);
    if (!p) return;
    // A touch that began this frame keeps Began even if it has moved already; otherwise the frame
    // would never see it start.
    if (Touch* t = follow(p->finger_id, at); t && t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    // Comes before the button check, so a button given up to scrolling is not pressed again by it.
    drag(*p, at);
    // A finger that slides off a button lets it go; sliding back presses it again.
    if (Button* b = p->button.get()) b->pressed = hit_test(engine_, at).button == b;
}

void InputRouter::pointer_up(std::int64_t pointer, glm::vec2 at, bool cancelled) {
    if (InputTap* t = outer_tap()) t->pointer_up(pointer, at, cancelled);
    Nested nested(*this);
    Press* p = find(pointer);
    if (!p) return;
    if (Touch* t = follow(p->finger_id, at)) t->phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
    // A copy, because the erase below leaves p dangling. The press is gone from the list before
    // click runs.
    Press done = *p;
    std::erase_if(presses_, [pointer](const Press& q) { return q.pointer == pointer; });
    if (cancelled) {
        if (Button* b = done.button.get()) b->pressed = false;
        return;
    }
    HitResult hit = hit_test(engine_, at);
    if (Button* b = done.button.get()) {
        b->pressed = false;
        if (hit.button == b) b->click();
    }
    // If the tapped field is already being edited it is left alone, as focus would end that edit
    // and clear its composition.
    if (InputField* f = done.field.get(); f && hit.widget == &f->game_object() && !focus_) focus(*f);
}

void InputRouter::wheel(float notches) {
    if (InputTap* t = outer_tap()) t->wheel(notches);
    if (hover_) {
        HitResult hit = hit_test(engine_, *hover_);
        if (hit.widget)
            if (ScrollView* v = enclosing_scroll_view(*hit.widget);
                v && v->can_scroll() && takes_input(v->game_object(), true)) {
                v->wheel(notches);
                return;
            }
    }
    // Reached also when the view under the pointer has nothing to scroll. Two notches add 0.2.
    engine_.input().scroll_wheel += notches * kAxisPerNotch;
}

void InputRouter::focus(InputField& field) {
    if (focus_) end_edit();
    field.focused = true;
    field.composition.clear();
    focus_ = &field;
}

void InputRouter::end_edit() {
    if (InputTap* t = outer_tap()) t->end_edit();
    Nested nested(*this);
    InputField* f = focus_.get();
    // Cleared before set_text, so anything that call sets off finds no edit in progress.
    focus_ = nullptr;
    if (!f) return;
    f->focused = false;
    // What the keyboard had not typed yet is dropped; a keyboard that keeps it types it first.
    f->composition.clear();
    // Typing and Backspace change text directly; the finished text goes through set_text here.
    f->set_text(f->text);
}

bool InputRouter::key(std::string_view name) {
    if (InputTap* t = outer_tap()) t->key(name);
    Nested nested(*this);
    if (InputField* f = focus_.get()) {
        if (!f->game_object().active_in_hierarchy()) {
            // A field that is no longer shown gives up the focus, and the key goes on to the
            // shortcuts below.
            end_edit();
        } else {
            if (same_key(name, "Backspace") && !f->text.empty()) {
                // Drop one whole character, not one byte of it.
                f->text.resize(utf8_last_start(f->text));
            } else if (same_key(name, "Return") || same_key(name, "Keypad Enter") || same_key(name, "Escape")) {
                end_edit();
            }
            return true;
        }
    }
    std::vector<GameObject*> order = ui_draw_order(engine_);
    // Backwards through the draw order, so the button drawn last, on top, is asked first. One that
    // tap_button turns down lets the search go on.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* b = (*it)->get_component<Button>();
        if (b && b->enabled() && !b->shortcut.empty() && same_key(b->shortcut, name) && tap_button(engine_, *b))
            return true;
    }
    return false;
}

void InputRouter::text_input(std::string_view utf8) {
    if (InputTap* t = outer_tap()) t->text_input(utf8);
    InputField* f = focus_.get();
    if (!f) return;
    f->composition.clear();
    // Cut to the room left in the field; what does not fit is dropped.
    f->text += utf8_prefix(utf8, f->room());
}

void InputRouter::compose(std::string_view utf8) {
    if (InputField* f = focus_.get()) f->composition = utf8_prefix(utf8, f->room());
}

}  // namespace tg
