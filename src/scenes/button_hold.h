#pragma once
// Press and release of a button as two listener lists, for controls that act while held (the
// drive's brake pedal drags the truck while a finger is on it). A keyboard shortcut only taps a
// button, so it reaches the click list, not these.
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
    template <class V>
    void describe(V& v) {
        v.listeners("onPress", on_press);
        v.listeners("onRelease", on_release);
    }
    bool held() const { return held_; }
    void update() override;
    void on_disable() override;

private:
    void run(std::vector<OperationBinding>& list);
    bool held_ = false;
};

}  // namespace tg
