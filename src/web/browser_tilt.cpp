#include "web/browser_tilt.h"

#include <cmath>

namespace tg {

namespace {

constexpr double kStandardGravity = 9.80665;  // m/s^2
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

bool usable(const std::optional<double>& v) { return v && std::isfinite(*v); }

}  // namespace

int quarter_turn(double angle_degrees) {
    if (!std::isfinite(angle_degrees)) return 0;
    long turns = std::lround(angle_degrees / 90.0) % 4;
    if (turns < 0) turns += 4;
    return static_cast<int>(turns) * 90;
}

glm::vec3 to_screen_axes(glm::vec3 g, double screen_angle_degrees) {
    // The screen's right and up, written in the device's axes, for a device turned
    // counter-clockwise by the angle; exact quarter turns keep upright readings exact.
    switch (quarter_turn(screen_angle_degrees)) {
        case 90: return {-g.y, g.x, g.z};
        case 180: return {-g.x, -g.y, g.z};
        case 270: return {g.y, -g.x, g.z};
        default: return g;
    }
}

std::optional<glm::vec3> gravity_from_motion(std::optional<double> x, std::optional<double> y, std::optional<double> z,
                                             double screen_angle_degrees) {
    if (!usable(x) || !usable(y) || !usable(z)) return std::nullopt;
    // The sensor feels the push that holds the phone up; gravity is its opposite.
    glm::dvec3 g = -glm::dvec3(*x, *y, *z) / kStandardGravity;
    return to_screen_axes(glm::vec3(g), screen_angle_degrees);
}

std::optional<glm::vec3> gravity_from_orientation(std::optional<double> beta, std::optional<double> gamma,
                                                  double screen_angle_degrees) {
    if (!usable(beta) || !usable(gamma)) return std::nullopt;
    // The device's frame is the earth's turned by Z(alpha) X(beta) Y(gamma); the earth's down
    // (0, 0, -1) seen from the device is that rotation's transpose applied to it.
    double b = *beta * kDegrees, c = *gamma * kDegrees;
    glm::dvec3 g(std::sin(c) * std::cos(b), -std::sin(b), -std::cos(c) * std::cos(b));
    return to_screen_axes(glm::vec3(g), screen_angle_degrees);
}

}  // namespace tg
