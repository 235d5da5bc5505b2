/*
 * Turns on-screen buttons, a draggable wheel, device tilt, keys and a pad into one set of vehicle
 * controls per frame, and shows the vehicle's speed and gear. Buttons and wheel update their own
 * state from touches first; the late update of the input component then reads that state, blends
 * it with the other sources and overwrites the player vehicle's controls as a whole. The steering
 * mode lives on the engine, so it is shared by whatever reads it. The ramped steering values
 * persist between frames, while pedals and handbrake are rebuilt from nothing each time.
 */
#include "kits/vehicle/steering_input.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include <fmt/format.h>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

namespace {
// Degrees per radian: multiplying turns radians into degrees, dividing goes back.
constexpr float kDeg = 57.2957795f;

// Keeps a bearing step the short way round: from 179 to -179 degrees the raw difference is -358,
// which becomes 2.
float wrap_degrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

// Both tests must pass: the point lies in the object's layout rectangle, and the widget hit there
// is the object or one below it. A touch landing on some other control that overlaps it is
// refused.
bool over(const Engine& engine, const GameObject& o, glm::vec2 at) {
    if (!layout_rect(o).contains(at)) return false;
    HitResult hit = hit_test(engine, at);
    for (GameObject* w = hit.widget; w; w = w->parent())
        if (w == &o) return true;
    return false;
}
}  // namespace

// The match is exact and case-sensitive. "None" is not accepted either, so the scene check rejects
// it like an unknown word.
std::optional<VehicleButton::Action> VehicleButton::parse_action(std::string_view text) {
    if (text == "Throttle") return Action::Throttle;
    if (text == "Brake") return Action::Brake;
    if (text == "Left") return Action::Left;
    if (text == "Right") return Action::Right;
    if (text == "Handbrake") return Action::Handbrake;
    return std::nullopt;
}

void VehicleButton::awake() { kind_ = parse_action(action).value_or(Action::None); }

std::optional<FieldProblem> VehicleButton::check_scene_data() const {
    if (parse_action(action)) return std::nullopt;
    return FieldProblem{"action", "\"" + action + "\" is not an action (Throttle, Brake, Left, Right or Handbrake)"};
}

void VehicleButton::update() {
    auto* b = get_component<Button>();
    bool down = b && b->pressed;
    // Only a change of the finger state writes the flag; copying it every frame would wipe out a
    // value set by game code.
    if (down != finger_) {
        finger_ = down;
        pressing = down;
    }
}

void SteeringWheel::update() {
    const Input& in = engine().input();
    const Touch* touch = nullptr;
    if (finger_ >= 0) {
        for (const Touch& t : in.touches)
            if (t.finger_id == finger_ && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) touch = &t;
        // Letting go here leaves the wheel free for a new touch in this same frame.
        if (!touch) finger_ = -1;
    }
    glm::vec2 centre = layout_rect(game_object()).center();
    if (finger_ < 0) {
        for (const Touch& t : in.touches)
            if (t.phase == TouchPhase::Began && over(engine(), game_object(), t.position)) {
                finger_ = t.finger_id;
                touch = &t;
                // Starting from the finger's own bearing makes the first step zero, so the wheel
                // does not jump when grabbed.
                last_bearing_ = std::atan2(t.position.y - centre.y, t.position.x - centre.x) * kDeg;
                break;
            }
    }
    if (touch) {
        // Screen y grows downwards, so the bearing grows clockwise.
        float bearing = std::atan2(touch->position.y - centre.y, touch->position.x - centre.x) * kDeg;
        // Close to the centre a tiny movement swings the bearing wildly, so it turns nothing
        // there. The bearing is still stored below, so moving out again adds no jump.
        if (glm::length(touch->position - centre) > 4.0f) angle += wrap_degrees(bearing - last_bearing_);
        last_bearing_ = bearing;
        // Turning past the stop is discarded, not saved up, so the wheel answers at once when the
        // finger reverses.
        angle = std::clamp(angle, -max_degrees, max_degrees);
    } else {
        float step = return_degrees_per_second * engine().time().unscaled_delta;
        angle = angle > 0.0f ? std::max(0.0f, angle - step) : std::min(0.0f, angle + step);
    }
    game_object().transform().rotation = glm::angleAxis(-angle / kDeg, glm::vec3(0.0f, 0.0f, 1.0f));
}

// Upright gravity (0, -1) gives 0 and (0.5, -0.866) gives about 30. A device lying flat has no
// direction in the screen plane and counts as level.
float VehicleInput::tilt_degrees(glm::vec3 g) {
    if (g.x == 0.0f && g.y == 0.0f) return 0.0f;
    return std::atan2(g.x, -g.y) * kDeg;
}

float VehicleInput::tilt_steer(float degrees, const SteeringFeel& f) {
    float mag = std::abs(degrees) - f.tilt_dead_zone_degrees;
    if (mag <= 0.0f) return 0.0f;
    // Measured from the edge of the dead zone, so steering grows from zero without a step: with 3
    // and 30 degrees, a tilt of 16.5 gives 13.5 / 27 = 0.5.
    float s = std::min(1.0f, mag / (f.tilt_full_lock_degrees - f.tilt_dead_zone_degrees));
    return degrees < 0.0f ? -s : s;
}

// Going from full right to full left uses the return rate until zero is crossed, then the lock
// rate: about 0.3 + 0.5 seconds with the default feel. The clamp lands exactly on the target.
float VehicleInput::toward(float value, float target, float dt) const {
    // Towards a lock over button_to_lock_seconds; back to centre over button_return_seconds.
    bool returning = std::abs(target) < std::abs(value) || target * value < 0.0f;
    float rate = dt / (returning ? feel.button_return_seconds : feel.button_to_lock_seconds);
    return value + std::clamp(target - value, -rate, rate);
}

void VehicleInput::find_controls() {
    Engine& e = engine();
    buttons_.clear();
    for (VehicleButton* b : e.find_objects_of_type<VehicleButton>(true)) buttons_.emplace_back(b);
    auto wheels = e.find_objects_of_type<SteeringWheel>(true);
    wheel_ = wheels.empty() ? nullptr : wheels.front();
    found_at_frame_ = e.time().frame_count;
    found_ = true;
}

void VehicleInput::late_update() {
    Engine& e = engine();
    const Input& in = e.input();
    float dt = e.time().unscaled_delta;
    // Paused time freezes the steering ramps; otherwise they run in real time, whatever the time
    // scale.
    if (e.time().time_scale <= 0.0f) dt = 0.0f;
    SteeringMode mode = e.steering().mode;

    if (wheel_panel) wheel_panel->set_active(mode == SteeringMode::Wheel);
    if (buttons_panel) buttons_panel->set_active(mode == SteeringMode::Buttons);

    // Once a second, or when one went, the scene is searched again for its controls.
    bool lost = std::any_of(buttons_.begin(), buttons_.end(), [](const Handle<VehicleButton>& h) { return !h; });
    // The interval is counted in frames, so a newly added control may wait up to 60 of them before
    // it is noticed.
    if (!found_ || lost || e.time().frame_count >= found_at_frame_ + 60) find_controls();

    VehicleControls c;
    bool left = false, right = false;
    for (auto& h : buttons_) {
        VehicleButton* b = h.get();
        // A flag left set on a hidden or disabled button must not keep driving the truck.
        if (!b || !b->pressing || !b->is_active_and_enabled()) continue;
        switch (b->kind()) {
            case VehicleButton::Action::Throttle: c.throttle = 1.0f; break;
            case VehicleButton::Action::Brake: c.brake = 1.0f; break;
            case VehicleButton::Action::Handbrake: c.handbrake = true; break;
            case VehicleButton::Action::Left: left = true; break;
            case VehicleButton::Action::Right: right = true; break;
            case VehicleButton::Action::None: break;
        }
    }

    // Keys steer like the buttons; the pad stick is proportional past its dead zone.
    keys_steer_ = toward(keys_steer_, std::clamp(in.driving.steer, -1.0f, 1.0f), dt);
    // Past the dead zone the rest of the travel is stretched to the full range: with 0.12, a stick
    // at 0.56 gives 0.44 / 0.88 = 0.5.
    float pad = in.pad_connected ? std::clamp(in.pad.steer, -1.0f, 1.0f) : 0.0f;
    if (std::abs(pad) < feel.pad_dead_zone) pad = 0.0f;
    else pad = (pad - std::copysign(feel.pad_dead_zone, pad)) / (1.0f - feel.pad_dead_zone);

    float mobile = 0.0f;
    switch (mode) {
        case SteeringMode::Wheel: {
            SteeringWheel* w = wheel_.get();
            mobile = w && w->is_active_and_enabled() ? w->steer() : 0.0f;
            break;
        }
        case SteeringMode::Buttons:
            // Left and right held together cancel out, and the steering eases back to centre.
            buttons_steer_ = toward(buttons_steer_, (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), dt);
            mobile = buttons_steer_;
            break;
        case SteeringMode::Tilt: {
            float target = in.tilt_sensor ? tilt_steer(tilt_degrees(in.acceleration), feel) : 0.0f;
            // Moves a share of the remaining gap: 0.02 s against 0.1 s closes a fifth of it. The
            // cap at 1 stops a long frame from overshooting.
            float k = dt <= 0.0f ? 0.0f : std::min(1.0f, dt / feel.tilt_smoothing_seconds);
            tilt_ += (target - tilt_) * k;
            // A connected pad takes over from the phone's tilt; a pad that is itself the sensor
            // tilts, with its stick still first.
            mobile = in.pad_connected && !in.tilt_from_pad ? 0.0f : tilt_;
            break;
        }
    }
    // Coming back to buttons mode then starts from centre, not from an old steering value.
    if (mode != SteeringMode::Buttons) buttons_steer_ = 0.0f;

    // The first source that is not zero wins, without adding them up. Released keys keep priority
    // until their ramp has reached exactly zero.
    if (keys_steer_ != 0.0f) c.steer = keys_steer_;
    else if (pad != 0.0f) c.steer = pad;
    else c.steer = mobile;

    // The strongest source counts, so two pedals pressed together still stay within 0 to 1.
    c.throttle = std::max({c.throttle, std::clamp(in.driving.throttle, 0.0f, 1.0f),
                           in.pad_connected ? std::clamp(in.pad.throttle, 0.0f, 1.0f) : 0.0f});
    c.brake = std::max({c.brake, std::clamp(in.driving.brake, 0.0f, 1.0f),
                        in.pad_connected ? std::clamp(in.pad.brake, 0.0f, 1.0f) : 0.0f});
    c.handbrake = c.handbrake || in.driving.handbrake || (in.pad_connected && in.pad.handbrake);
    controls = c;
    if (VehicleController* v = player_.get(e)) v->controls = c;
}

}  // namespace tg

namespace tg {

void VehicleInput::NextSteeringMode() {
    // The cycle relies on the three modes being numbered 0 to 2. The panels follow at the next
    // late update.
    SteeringSetting& s = engine().steering();
    s.mode = static_cast<SteeringMode>((static_cast<int>(s.mode) + 1) % 3);
}

void VehicleDashboard::late_update() {
    VehicleController* v = player_.get(engine());
    // With no active player vehicle the last readout stays on screen.
    if (!v) return;
    // Reversing shows a positive speed, rounded to the nearest whole number: -12.6 reads 13.
    if (Text* t = speed_text.get()) t->text = fmt::format("{} km/h", static_cast<int>(std::lround(std::abs(v->speed_kmh))));
    if (Text* t = gear_text.get())
        t->text = v->current_gear == -1 ? "R" : v->current_gear == 0 ? "N" : std::to_string(v->current_gear);
    if (Slider* s = speed_bar.get()) s->set_value(std::abs(v->speed_kmh));
}

}  // namespace tg
