#pragma once
// Shows or hides its own object from a button binding, as a scene hides a button once it has done
// its work (the drive's start-engine button).
#include "platform/component.h"

namespace tg {

// Shows or hides the object it sits on.
class ActiveSwitch : public Component {
    TG_COMPONENT(ActiveSwitch)
public:
    template <class V>
    void describe(V& v) {
        v.operation("Show", &ActiveSwitch::Show);
        v.operation("Hide", &ActiveSwitch::Hide);
    }
    void Show() { game_object().set_active(true); }
    void Hide() { game_object().set_active(false); }
};

}  // namespace tg
