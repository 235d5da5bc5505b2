/*
 * Turns a polled button state into single press and release calls: update runs a list only when
 * the state differs from held_, and on_disable sends the release that a button hidden while held
 * would otherwise miss.
 */
#include "scenes/button_hold.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

void ButtonHold::update() {
    const Button* b = get_component<Button>();
    bool down = b && b->pressed && b->interactable;
    if (down == held_) return;
    held_ = down;
    run(down ? on_press : on_release);
}

void ButtonHold::on_disable() {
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
