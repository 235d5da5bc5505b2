#include "drive/hold_button.h"

#include "platform/ui.h"

namespace tg {

void HoldButton::update() {
    Button* b = get_component<Button>();
    bool down = b && b->pressed && b->interactable;
    if (down == held_) return;
    held_ = down;
    for (auto& l : down ? onDown : onUp) l.invoke(Value{});
}

// A button hidden while held (the pause hides the controls) counts as let go.
void HoldButton::on_disable() {
    if (!held_) return;
    held_ = false;
    for (auto& l : onUp) l.invoke(Value{});
}

}  // namespace tg
