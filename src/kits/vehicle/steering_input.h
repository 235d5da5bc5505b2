#pragma once
// The driver's side of the vehicle kit: on-screen pedals and steering buttons with their
// "pressing" flag, the on-screen steering wheel, tilt, keys and a pad, all folded into the
// VehicleControls of the active player vehicle.
//
// Steering by the global setting (engine.steering().mode): the wheel, the left/right buttons, or
// tilt. Keys and a pad steer in every mode, and a connected pad takes over from tilt. Throttle and
// brake come from the pedal buttons, keys and pad in every mode.
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_controls.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace tg {

// An on-screen control of the kit, on an object with a Button. `pressing` follows the finger on
// the button; game code may also set it (a held accelerator) until the next press or release.
class VehicleButton : public Component {
    TG_COMPONENT(VehicleButton)
public:
    // None: a text the kit does not know, set by code; a scene file with one fails to load.
    enum class Action { None, Throttle, Brake, Left, Right, Handbrake };
    // The action a scene text names, if it names one.
    static std::optional<Action> parse_action(std::string_view text);

    std::string action = "Throttle";  // Throttle, Brake, Left, Right, Handbrake
    bool pressing = false;
    template <class V>
    void describe(V& v) {
        v.field("action", action);
        v.field("pressing", pressing);
    }
    // `action` read once, when the button wakes: the inputs look at this every frame.
    Action kind() const { return kind_; }

    void awake() override;
    void update() override;
    std::optional<FieldProblem> check_scene_data() const override;

private:
    Action kind_ = Action::Throttle;
    bool finger_ = false;
};

// The on-screen wheel: dragged round by a finger up to `maxDegrees` each way, springing back to
// centre when let go.
class SteeringWheel : public Component {
    TG_COMPONENT(SteeringWheel)
public:
    float max_degrees = 450.0f;
    float return_degrees_per_second = 360.0f;
    float angle = 0.0f;  // degrees, positive clockwise (right)
    template <class V>
    void describe(V& v) {
        v.field("maxDegrees", max_degrees);
        v.field("returnDegreesPerSecond", return_degrees_per_second);
        v.field("angle", angle);
    }
    float steer() const { return max_degrees > 0.0f ? angle / max_degrees : 0.0f; }
    bool held() const { return finger_ >= 0; }
    void update() override;

private:
    int finger_ = -1;
    float last_bearing_ = 0.0f;
};

// Steering figures of the inputs (DRIVING.md).
struct SteeringFeel {
    float button_to_lock_seconds = 0.5f;
    float button_return_seconds = 0.3f;
    float tilt_dead_zone_degrees = 3.0f;
    float tilt_full_lock_degrees = 30.0f;
    float tilt_smoothing_seconds = 0.1f;
    float pad_dead_zone = 0.12f;
};

// Reads every input each frame and fills the active player vehicle's controls.
class VehicleInput : public Component {
    TG_COMPONENT(VehicleInput)
public:
    Handle<GameObject> wheel_panel;    // shown in wheel mode
    Handle<GameObject> buttons_panel;  // the left/right buttons, shown in buttons mode
    VehicleControls controls;          // what was sent last; a readout
    SteeringFeel feel;
    template <class V>
    void describe(V& v) {
        v.field("wheelPanel", wheel_panel);
        v.field("buttonsPanel", buttons_panel);
        v.field("steer", controls.steer);
        v.field("throttle", controls.throttle);
        v.field("brake", controls.brake);
        v.operation("NextSteeringMode", &VehicleInput::NextSteeringMode);
    }
    // Wheel, buttons, tilt, and round again: the global setting.
    void NextSteeringMode();
    // After every control's own update, so a press counts in the frame it happens.
    void late_update() override;

    // Tilt angle in degrees from a gravity reading (positive: the right side down).
    static float tilt_degrees(glm::vec3 gravity);
    // -1..1 of a tilt angle, with the dead zone and full lock of `feel`.
    static float tilt_steer(float degrees, const SteeringFeel& feel);

private:
    float toward(float value, float target, float dt) const;
    void find_controls();
    PlayerVehicleCache player_;
    // The scene's on-screen controls, found now and then rather than every frame (inactive ones
    // too: a mode switch shows them).
    std::vector<Handle<VehicleButton>> buttons_;
    Handle<SteeringWheel> wheel_;
    std::uint64_t found_at_frame_ = 0;
    bool found_ = false;
    float keys_steer_ = 0.0f;
    float buttons_steer_ = 0.0f;
    float tilt_ = 0.0f;
};

// The speed and gear readout of the active player vehicle; the speed gauge, when there is one,
// shows the speed in km/h against the range its scene (or game code) gives it.
class VehicleDashboard : public Component {
    TG_COMPONENT(VehicleDashboard)
public:
    Handle<Text> speed_text;
    Handle<Text> gear_text;
    Handle<Slider> speed_bar;
    template <class V>
    void describe(V& v) {
        v.field("speedText", speed_text);
        v.field("gearText", gear_text);
        v.field("speedBar", speed_bar);
    }
    void late_update() override;

private:
    PlayerVehicleCache player_;
};

}  // namespace tg
