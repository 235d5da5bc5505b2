#pragma once
// The vehicle kit's one steering-input setting for the whole game: the settings screen selects it
// and every truck of the drive reads it. Keyboard and gamepad steer in every mode.
namespace tg {

// The three mobile steering inputs, numbered as the saved `ControlIndex` numbers them.
enum class SteeringMode { Wheel = 0, Buttons = 1, Tilt = 2 };

// The selected input; lives in the engine, so a relaunch starts from the wheel again.
struct SteeringSetting {
    SteeringMode mode = SteeringMode::Wheel;
};

}  // namespace tg
