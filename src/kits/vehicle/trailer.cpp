#include "kits/vehicle/trailer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace tg {

namespace {
float heading_of(glm::quat q) {
    glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return std::atan2(f.x, f.z);
}
float wrap(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}
}  // namespace

VehicleController* Trailer::truck() const {
    for (GameObject* o = game_object().parent(); o; o = o->parent())
        if (auto* v = o->get_component<VehicleController>()) return v;
    return nullptr;
}

void Trailer::on_enable() {
    // Its box is part of the truck's body, so it meets the world, but it swings on the hitch.
    std::vector<Collider*> parts;
    game_object().get_components_in_children(parts);
    for (Collider* c : parts) c->swings_freely = true;
    if (VehicleController* t = truck(); t && t->body()) {
        t->body()->set_mass(t->mass_kg + load_kg);
    }
    straighten();
}

void Trailer::on_disable() {
    if (VehicleController* t = truck(); t && t->body()) t->body()->set_mass(t->mass_kg);
}

void Trailer::straighten() {
    if (VehicleController* t = truck()) yaw_ = heading_of(t->game_object().world_rotation());
    placed_ = true;
    place();
}

glm::vec3 Trailer::axle_position() const {
    glm::vec3 back{-std::sin(yaw_), 0.0f, -std::cos(yaw_)};
    return game_object().world_position() + back * length;
}

void Trailer::fixed_update() {
    VehicleController* t = truck();
    if (!t) return;
    float a = heading_of(t->game_object().world_rotation());
    if (!placed_) straighten();
    float v = t->speed();
    // The kinematic hitch: the trailer swings towards the truck's heading as it is pulled.
    float diff = wrap(a - yaw_);
    yaw_ += v / length * std::sin(diff) * kFixedStep;
    float limit = max_angle * 3.14159265f / 180.0f;
    diff = std::clamp(wrap(a - yaw_), -limit, limit);
    yaw_ = a - diff;
    angle_degrees = diff * 180.0f / 3.14159265f;
    place();
}

void Trailer::place() {
    VehicleController* t = truck();
    GameObject* parent = game_object().parent();
    if (!t || !parent) return;
    // The kingpin sits on the truck's hitch; only the yaw is the trailer's own.
    if (GameObject* h = t->hitch()) {
        glm::vec3 at = h->world_position();
        game_object().transform().position = glm::vec3(glm::inverse(parent->world_matrix()) * glm::vec4(at, 1.0f));
    }
    // Level, turned only by the hitch: the kingpin lets it keep its own pitch and roll, so the
    // tail does not drop to the road when the truck noses up a ramp or squats under power.
    glm::quat world = glm::angleAxis(yaw_, glm::vec3(0.0f, 1.0f, 0.0f));
    game_object().transform().rotation = glm::normalize(glm::inverse(parent->world_rotation()) * world);
}

}  // namespace tg
