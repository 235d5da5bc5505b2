#pragma once
// The reversing beeper of the player's truck. No button backs the truck up (the brake does, once
// it stands), so the drive itself says when the truck is going backwards in reverse gear, the
// same way whichever steering the player chose.
#include <vector>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/component.h"
#include "platform/operation_binding.h"

namespace tg {

// Calls `onBacking` once when the player's truck starts moving backwards in reverse gear, and
// `onStopped` once when it stands, goes forward, leaves reverse, or the game is paused.
class ReverseBeeper : public Component {
    TG_COMPONENT(ReverseBeeper)
public:
    std::vector<OperationBinding> on_backing;
    std::vector<OperationBinding> on_stopped;
    // Backwards speeds in m/s: beeping starts above the first and ends below the second, so a
    // truck creeping at a stand does not stutter the beeper.
    float start_speed = 0.3f;
    float stop_speed = 0.1f;
    template <class V>
    void describe(V& v) {
        v.listeners("onBacking", on_backing);
        v.listeners("onStopped", on_stopped);
        v.field("startSpeed", start_speed);
        v.field("stopSpeed", stop_speed);
    }
    bool beeping() const { return beeping_; }
    void update() override;
    void on_disable() override;

private:
    void set_beeping(bool on);
    PlayerVehicleCache player_;
    bool beeping_ = false;
};

}  // namespace tg
