#include "scenes/button_hold.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

void ButtonHold::awake() {
    if (auto* b = get_component<Button>()) {
        Handle<ButtonHold> self(this);
        b->add_listener([self] {
            if (ButtonHold* h = self.get()) h->tapped();
        });
    }
}

// A finger's release also clicks, but then the hold is still on: only a tap without a finger
// (a key, a script) starts a hold of its own.
void ButtonHold::tapped() {
    if (tap_seconds <= 0.0f || !is_active_and_enabled()) return;
    if (held_) {
        if (tap_left_ > 0.0f) tap_left_ = tap_seconds;
        return;
    }
    held_ = true;
    tap_left_ = tap_seconds;
    run(on_press);
}

void ButtonHold::update() {
    const Button* b = get_component<Button>();
    bool down = b && b->pressed && b->interactable;
    if (tap_left_ > 0.0f) {
        tap_left_ -= engine().time().unscaled_delta;
        if (down) tap_left_ = 0.0f;  // a finger takes the held tap over
        else if (tap_left_ > 0.0f) return;
    }
    if (down == held_) return;
    held_ = down;
    run(down ? on_press : on_release);
}

void ButtonHold::on_disable() {
    tap_left_ = 0.0f;
    if (!held_) return;
    held_ = false;
    run(on_release);
}

void ButtonHold::run(std::vector<OperationBinding>& list) {
    Engine& e = engine();
    for (auto& b : list) {
        if (!b.invoke) {
            e.log().error("button " + game_object().path() + ": " + b.call + " is not bound");
            continue;
        }
        e.guarded(b.label(), [&b] { b.invoke(b.arg); });
    }
}

}  // namespace tg
