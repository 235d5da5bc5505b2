#pragma once
// Press and release of an on-screen button as two events: "onDown" when a finger goes down on the
// object's Button, "onUp" when it lets go (the hand brake is held, not tapped).
#include <vector>

#include "platform/component.h"
#include "platform/operation_binding.h"

namespace tg {

class HoldButton : public Component {
    TG_COMPONENT(HoldButton)
public:
    std::vector<OperationBinding> onDown, onUp;

    template <class V>
    void describe(V& v) {
        v.listeners("onDown", onDown);
        v.listeners("onUp", onUp);
    }

    void update() override;
    void on_disable() override;

private:
    bool held_ = false;
};

}  // namespace tg
