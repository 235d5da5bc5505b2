#pragma once
// The finish line of a mission: a trigger that, the first time the mission's truck (an object
// tagged "PlayerCar", or a part of one) enters it, calls what the scene binds to "onReached" -
// the mission's completion. Later entries do nothing, so a truck rolling back and forth over the
// line completes the mission once.
#include <vector>

#include "platform/component.h"
#include "platform/operation_binding.h"

namespace tg {

class MissionFinish : public Component {
    TG_COMPONENT(MissionFinish)
public:
    std::vector<OperationBinding> onReached;
    bool reached = false;

    template <class V>
    void describe(V& v) {
        v.field("reached", reached);
        v.listeners("onReached", onReached);
    }

    void on_trigger_enter(Collider& other) override;
};

}  // namespace tg
