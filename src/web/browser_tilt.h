#pragma once
// The phone's tilt as the browser reports it, turned into the gravity the game reads
// (Input::acceleration: in g, in the screen's axes, x right, y up, z out of the screen).
#include <optional>

#include <glm/glm.hpp>

namespace tg {

// The screen's angle from the device's natural orientation, counter-clockwise in degrees, as
// `screen.orientation.angle` (0, 90, 180, 270) or the older `window.orientation` (0, 90, -90,
// 180) gives it: one of 0, 90, 180, 270, the nearest quarter turn.
int quarter_turn(double angle_degrees);

// Gravity in the device's axes (portrait: x right, y up) turned into the screen's axes.
glm::vec3 to_screen_axes(glm::vec3 device_gravity, double screen_angle_degrees);

// `devicemotion`'s accelerationIncludingGravity (m/s^2, the push against gravity: a phone lying
// face up reads z = +9.81) in the screen's axes, in g. nullopt when a value is missing or not finite.
std::optional<glm::vec3> gravity_from_motion(std::optional<double> x, std::optional<double> y, std::optional<double> z,
                                             double screen_angle_degrees);

// `deviceorientation`'s beta (about x, -180..180) and gamma (about y, -90..90) in degrees; alpha
// (the compass heading) does not change where gravity points. nullopt when a value is missing.
std::optional<glm::vec3> gravity_from_orientation(std::optional<double> beta, std::optional<double> gamma,
                                                  double screen_angle_degrees);

}  // namespace tg
