#pragma once
// The input state the desktop fills each frame and tests set by hand.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen in this frame.
struct Touch {
    int finger_id = 0;
    glm::vec2 position{0.0f};  // reference layout pixels, origin top-left
    glm::vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// What the driving keys or a pad ask of the truck this frame.
struct DrivingInput {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    float steer = 0.0f;     // -1..1
    bool handbrake = false;
};

// Everything the player is doing in this frame: touches, scroll, tilt and driving keys.
struct Input {
    std::vector<Touch> touches;
    float scroll_wheel = 0.0f;  // the "Mouse ScrollWheel" axis
    glm::vec3 acceleration{0.0f, -1.0f, 0.0f};  // tilt: gravity in the screen's axes, x right, y up
    bool tilt_sensor = false;                    // an accelerometer (the phone's or a pad's) fills it
    bool tilt_from_pad = false;                  // that accelerometer is in the pad
    DrivingInput driving;                        // keys: steer is -1, 0 or 1
    DrivingInput pad;                            // a gamepad's stick and triggers, proportional
    bool pad_connected = false;

    float axis(const std::string& name) const { return name == "Mouse ScrollWheel" ? scroll_wheel : 0.0f; }
};

}  // namespace tg
