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
    // Follows the points in order to the last one, as a route line on the road shows them. The
    // last stretch (`slow_metres`) is driven at walking pace, as into a yard through its gate.
    explicit Autopilot(std::vector<glm::vec3> points, float slow_metres = 0.0f);

    // This frame's pedals and steering.
    DrivingInput drive(const VehicleController& truck);
    // Ground distance from the truck to the target.
    float distance_left(const VehicleController& truck) const;
    const std::vector<glm::vec3>& route() const { return route_; }

    // Standing on purpose this frame (a car ahead): not stuck.
    void hold_on(double now) {
        progress_at_ = now;
        reverse_until_ = 0.0;
    }
    // Metres along the route ahead of the truck to where `p` comes within `half_width` of it
    // (looking no further than `horizon`), or -1 when it stands off the way.
    float along_route_to(const VehicleController& truck, glm::vec3 p, float half_width, float horizon) const;
    // Times the truck got stuck and backed up to try again.
    int retries() const { return retries_; }
    bool reversing() const { return reverse_until_ > 0.0; }

    static constexpr float kLateralAccel = 2.0f;  // m/s^2 a truck takes a bend at
    static constexpr float kStopDecel = 2.0f;     // m/s^2 it plans to stop with
    static constexpr float kSlowSpeed = 3.0f;     // m/s into a yard
    // Not `kStuckMetres` from where it stood for this long while trying to move: stuck.
    static constexpr double kStuckSeconds = 3.0;
    static constexpr float kStuckMetres = 1.5f;
    static constexpr double kReverseSeconds = 3.0;
    // Backing up at full lock swings the nose furthest towards the aim.
    static constexpr float kReverseSteer = 1.0f;

private:
    glm::vec3 look_ahead_point(glm::vec3 pos, float distance) const;
    float bend_speed(glm::vec3 pos, float horizon) const;
    float route_left(glm::vec3 pos) const;

    DrivingInput back_up(const VehicleController& truck) const;
    void watch_progress(glm::vec3 pos, double now);

    std::vector<glm::vec3> route_;
    std::size_t next_ = 0;  // first route point not yet passed
    float slow_metres_ = 0.0f;
    bool follow_line_ = false;
    // Stuck watch: where the truck was when it last got `kStuckMetres` further, and when.
    glm::vec3 progress_from_{0.0f};
    double progress_at_ = -1.0;
    double reverse_until_ = 0.0;
    float reverse_steer_ = 0.0f;
    int retries_ = 0;
};

}  // namespace tg
