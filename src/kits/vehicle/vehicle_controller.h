#pragma once
// One truck: a raycast vehicle on its rigid body, with an engine torque curve, an automatic
// gearbox (reverse is gear -1, neutral 0), brakes, a handbrake and steering that narrows with
// speed. It reads only its `controls`; the kit's input component or the autopilot fill them.
//
// The look is a resource (`model`, one of assets/resources/Truck1..6) instantiated as the child
// "Model"; its children named Wheel* are the wheels (WheelF* steer), "Hitch" is where a trailer
// hangs and "DriverEye" is the first-person seat.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "kits/vehicle/vehicle_controls.h"
#include "platform/component.h"
#include "platform/physics.h"

namespace tg {

class Engine;
class Trailer;

// The gearbox and engine figures of a heavy truck; see DRIVING.md for the targets.
struct Drivetrain {
    float idle_rpm = 650.0f;
    float max_rpm = 2300.0f;
    float peak_torque_per_kg = 0.2f;  // N m per kg of the tractor at the torque peak
    // What the wheels can put down: a tractor's pull at low speed, and its engine's power above.
    float max_drive_accel = 2.0f;     // m/s^2 of the tractor's own mass
    float power_per_kg = 32.0f;       // W per kg of the tractor
    // Steps under 1.5, the up/down shift points' ratio, so a shift never asks for the next one back.
    std::vector<float> ratios{7.2f, 5.2f, 3.8f, 2.75f, 2.0f, 1.45f, 1.05f, 0.78f};
    float reverse_ratio = 7.0f;
    float final_drive = 3.9f;
    float efficiency = 0.85f;
    float shift_seconds = 0.25f;  // the torque dip of each shift
    float reverse_kmh = 15.0f;
    // Up near 80% of the engine's speed range, down below 40%.
    float upshift_at = 0.8f;
    float downshift_at = 0.4f;
    // 0..1 of the peak at `rpm`.
    float torque_share(float rpm) const;
};

// Drives one truck from its controls: engine, gearbox, brakes and steering.
class VehicleController : public Component {
    TG_COMPONENT(VehicleController)
public:
    // Which truck of assets/trucks.json; -1 keeps the fields below as the scene sets them.
    int truck_index = -1;
    std::string model;
    std::string trailer_resource;  // a trailer resource hitched at the start, or none
    float top_speed_kmh = 80.0f;
    float mass_kg = 9000.0f;
    bool is_player = true;
    bool engine_running = true;
    // Held by the game (before the drive begins): no pedal moves the truck or changes its gear;
    // only the steering turns the wheels.
    bool held = false;
    int current_gear = 0;
    float max_steer_degrees = 38.0f;
    float brake_decel = 5.0f;  // m/s^2 at full brake
    float speed_kmh = 0.0f;    // signed, forward positive; a readout
    int shown_speed_kmh = 0;   // what the speedometer shows: whole km/h, backwards too
    float rpm = 0.0f;          // a readout
    VehicleControls controls;
    Drivetrain drivetrain;
    SuspensionTuning suspension;

    template <class V>
    void describe(V& v) {
        v.field("truckIndex", truck_index);
        v.field("model", model);
        v.field("trailer", trailer_resource);
        v.field("topSpeedKmh", top_speed_kmh);
        v.field("massKg", mass_kg);
        v.field("isPlayer", is_player);
        v.field("engineRunning", engine_running);
        v.field("held", held);
        v.field("currentGear", current_gear);
        v.field("maxSteerDegrees", max_steer_degrees);
        v.field("brakeDecel", brake_decel);
        v.field("speedKmh", shown_speed_kmh);
        v.field("rpm", rpm);
        v.operation("StartEngine", &VehicleController::StartEngine);
        v.operation("KillEngine", &VehicleController::KillEngine);
        v.operation("Respawn", &VehicleController::Respawn);
        v.operation("ChangeGear", &VehicleController::change_gear);
    }

    void StartEngine() { engine_running = true; }
    // The engine stops and the brakes bring the truck to a stop and keep it there.
    void KillEngine();
    // Back onto the nearest road point, upright, standing, facing along the road.
    void Respawn();
    // Starts the gear-change routine "ChangeGear": the drive lets go, then `gear` is in.
    void change_gear(int gear);
    Routine ChangeGear(int gear);

    // The top speed now: slower by a fifth with a trailer hitched.
    float effective_top_speed_kmh() const;
    float speed() const { return speed_ms_; }  // m/s, signed
    float wheelbase() const { return wheelbase_; }
    // The steering angle the wheels may take at the current speed, in degrees.
    float steer_limit_degrees() const;
    float steer_angle_degrees() const { return steer_angle_deg_; }
    bool shifting() const { return shifting_; }
    Rigidbody* body() const { return body_; }
    GameObject* model_root() const { return model_root_.get(); }
    GameObject* hitch() const { return hitch_.get(); }
    GameObject* driver_eye() const { return eye_.get(); }
    Trailer* trailer() const;
    float lean_degrees() const { return lean_deg_; }

    // The scene-wide active player vehicle: the first active one marked as the player's.
    static VehicleController* player(const Engine& engine);

    void awake() override;
    void on_disable() override;
    void on_destroy() override;
    void fixed_update() override;
    void late_update() override;

private:
    void apply_truck_data();
    void build_model();
    void attach_vehicle();
    void detach_vehicle();
    void automatic_gearbox(float throttle, float brake);
    void start_shift(int gear);

    Rigidbody* body_ = nullptr;
    // The trailers below the truck, kept while the engine's objects stay as they were.
    mutable std::vector<Handle<Trailer>> trailers_;
    mutable std::uint64_t trailers_version_ = 0;
    Handle<GameObject> model_root_, hitch_, eye_;
    std::vector<Handle<GameObject>> wheel_objects_;
    std::vector<WheelSetup> wheels_;
    VehicleId vehicle_ = 0;
    float wheelbase_ = 3.8f;
    float speed_ms_ = 0.0f;
    float steer_angle_deg_ = 0.0f;
    float lean_deg_ = 0.0f;
    float yaw_rate_ = 0.0f;
    bool shifting_ = false;
    float shift_timer_ = 0.0f;
    float since_shift_ = 10.0f;
};

// Remembers the player vehicle between frames, so the controls and cameras need not walk the scene
// every frame: it looks again only once the remembered one is gone, inactive or not the player's.
class PlayerVehicleCache {
public:
    VehicleController* get(const Engine& engine);

private:
    Handle<VehicleController> cached_;
};

}  // namespace tg
