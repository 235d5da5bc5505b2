#pragma once
// A semi-trailer (or a cargo body) hitched behind a truck: a child of the truck whose yaw follows
// the kinematic hitch model, turning at v / L * sin(a - b), so in a turn its wheels cut inside the
// truck's path. Its colliders are carried by the truck's body, so it meets the world, and move with
// it; it stays level, as its kingpin lets it.
#include "platform/component.h"

namespace tg {

class VehicleController;

// A trailer that swings behind its truck on the hitch.
class Trailer : public Component {
    TG_COMPONENT(Trailer)
public:
    float length = 10.0f;        // hitch to the trailer's axle, metres
    float max_angle = 70.0f;     // truck-to-trailer angle it cannot fold past, degrees
    float load_kg = 4500.0f;     // what it adds to the truck's mass
    float angle_degrees = 0.0f;  // truck heading minus trailer heading; a readout

    template <class V>
    void describe(V& v) {
        v.field("length", length);
        v.field("maxAngle", max_angle);
        v.field("loadKg", load_kg);
        v.field("angleDegrees", angle_degrees);
    }

    // Lines the trailer up behind the truck (after a respawn).
    void straighten();
    // The world position of the trailer's axle, `length` behind the hitch.
    glm::vec3 axle_position() const;

    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;

private:
    VehicleController* truck() const;
    void place();
    float yaw_ = 0.0f;  // world heading of the trailer, radians
    bool placed_ = false;
};

}  // namespace tg
