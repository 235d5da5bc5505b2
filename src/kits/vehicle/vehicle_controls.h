#pragma once
// What a vehicle reads of its driver, whoever fills it: the on-screen controls, tilt, keys, a pad
// or the autopilot.
namespace tg {

// The pedals, steering and handbrake a vehicle reads each step.
struct VehicleControls {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1; held at a standstill it backs up
    float steer = 0.0f;     // -1 full left .. 1 full right
    bool handbrake = false;
};

}  // namespace tg
