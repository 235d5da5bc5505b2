#pragma once
// Press and release of a button as two listener lists, for controls that act while held (the
// drive's brake pedal drags the truck while a finger is on it, the horn sounds). A keyboard
// shortcut or a script only taps a button: that reaches the click list, and these only when
// `tapSeconds` gives a tap a length of its own (the horn's key sounds it briefly).
#include <vector>

#include "platform/component.h"
#include "platform/operation_binding.h"

namespace tg {

// Beside a Button: calls `onPress` when a finger goes down on it and `onRelease` when it lets
// go, or when the button is hidden while held, so nothing stays pressed behind a panel.
class ButtonHold : public Component {
    TG_COMPONENT(ButtonHold)
public:
    std::vector<OperationBinding> on_press;
    std::vector<OperationBinding> on_release;
    float tap_seconds = 0.0f;  // how long a tap without a finger holds; 0: a tap does not reach these
    template <class V>
    void describe(V& v) {
        v.listeners("onPress", on_press);
        v.listeners("onRelease", on_release);
        v.field("tapSeconds", tap_seconds);
    }
    bool held() const { return held_; }
    void awake() override;
    void update() override;
    void on_disable() override;

private:
    void tapped();
    void run(std::vector<OperationBinding>& list);
    bool held_ = false;
    float tap_left_ = 0.0f;  // of a tap's hold, unscaled seconds
};

}  // namespace tg
