#pragma once
// The autopilot: drives the active truck to a target with the truck's own inputs, as a player on
// a pad would, seeing only what a player sees: the road points and the target's position.
//
// A pure-pursuit follower: it aims at the point of its route a look-ahead distance ahead (two to
// three wheelbases, longer at speed), steers by the angle to it, and picks its speed from the
// bends ahead (sqrt(2 m/s^2 * radius)) and from the distance left, braking in time to stop there.
#include <vector>

#include <glm/glm.hpp>

#include "platform/input.h"

namespace tg {

class Engine;
class VehicleController;

// Drives one truck along the road to a target with the truck's own controls.
class Autopilot {
public:
    // Plans the route from the truck's place along the road to `target`.
    Autopilot(const Engine& engine, const VehicleController& truck, glm::vec3 target);

    // This frame's pedals and steering.
    DrivingInput drive(const VehicleController& truck);
    // Ground distance from the truck to the target.
    float distance_left(const VehicleController& truck) const;
    const std::vector<glm::vec3>& route() const { return route_; }

    static constexpr float kLateralAccel = 2.0f;  // m/s^2 a truck takes a bend at
    static constexpr float kStopDecel = 2.0f;     // m/s^2 it plans to stop with

private:
    glm::vec3 look_ahead_point(glm::vec3 pos, float distance) const;
    float bend_speed(glm::vec3 pos, float horizon) const;
    float route_left(glm::vec3 pos) const;

    std::vector<glm::vec3> route_;
    std::size_t next_ = 0;  // first route point not yet passed
};

}  // namespace tg
