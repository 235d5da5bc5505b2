#pragma once
// Rigid bodies, box colliders and their contacts. The world behind them steps once per fixed
// step of the engine (0.02 s of game time); contacts found during a step reach the components of
// both objects after it:
//   on_trigger_enter / stay / exit(other)  a collider overlaps a trigger (one side has a body);
//   on_collision_enter(collision)          two solid colliders touch and one is a moving body.
// A collider belongs to the nearest body on its object or above it; without one it is part of
// the static world. A disabled collider (or one whose object is inactive) takes part in nothing,
// and the contacts it had end without an exit.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"

namespace tg {

class Engine;
class Rigidbody;
class PhysicsWorld;

// The shape of an object for contacts, solid or a trigger.
class Collider : public Component {
public:
    bool is_trigger = false;
    glm::vec3 center{0.0f};  // in the object's space
    // Set by code for a part its body carries but that turns on its own (a trailer's box): it
    // collides as part of the body and adds nothing to how hard the body is to turn.
    bool swings_freely = false;
    // Set by code for scenery that turns see-through in front of the follow camera: the camera
    // looks through it instead of being pulled in front of it.
    bool camera_sees_through = false;
    // The body this collider moves with; nullptr for the static world.
    Rigidbody* attached_rigidbody() const;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

// A box-shaped collider.
class BoxCollider : public Collider {
    TG_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};
    template <class V>
    void describe(V& v) {
        v.field("isTrigger", is_trigger);
        v.field("center", center);
        v.field("size", size);
    }
};

// What a solid contact tells the components of each side about the other.
struct Collision {
    Collider* collider = nullptr;    // the other side's collider
    GameObject* game_object = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other side's body, if it has one
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};             // pointing towards this side
    glm::vec3 relative_velocity{0.0f};  // other side's velocity minus ours
};

// Makes an object a body that the physics world moves, or a kinematic one that code moves.
class Rigidbody : public Component {
    TG_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    // Drag as the game means it: each step the velocity loses drag * dt of itself.
    float drag = 0.0f;
    float angular_drag = 0.05f;
    bool use_gravity = true;
    glm::vec3 center_of_mass{0.0f};  // in the object's space

    bool is_kinematic() const { return kinematic_; }
    // A kinematic body follows its transform, pushes what it meets and ignores forces.
    void set_kinematic(bool on);
    void set_mass(float kg);

    glm::vec3 velocity() const;
    void set_velocity(glm::vec3 v);
    glm::vec3 angular_velocity() const;
    void set_angular_velocity(glm::vec3 w);
    void add_force(glm::vec3 f);                       // newtons, for the next step
    void add_force_at(glm::vec3 f, glm::vec3 point);   // at a world point
    void add_torque(glm::vec3 t);
    // Asleep bodies cost nothing until something touches them.
    bool sleeping() const;
    void wake_up();
    // Moves the body (and its object) at once, keeping or clearing its velocity.
    void teleport(glm::vec3 position, glm::quat rotation, bool keep_velocity = false);

    template <class V>
    void describe(V& v) {
        v.field("mass", mass);
        v.field("drag", drag);
        v.field("angularDrag", angular_drag);
        v.field("isKinematic", kinematic_);
        v.field("useGravity", use_gravity);
        v.field("centerOfMass", center_of_mass);
    }
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    bool kinematic_ = false;
};

// Where a ray met a collider.
struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

// The wheels and suspension of one raycast vehicle; the vehicle kit drives it.
struct WheelSetup {
    glm::vec3 connection{0.0f};  // wheel centre at rest, in the chassis object's space
    float radius = 0.5f;
    float suspension_rest = 0.35f;  // metres the spring reaches above the centre at rest
    bool steered = false;
};

// How stiff and damped a vehicle's springs are and how its tyres grip.
struct SuspensionTuning {
    float stiffness = 40.0f;            // per unit of chassis mass
    float damping_compression = 4.0f;
    float damping_relaxation = 5.0f;
    float friction_slip = 1.0f;
    float roll_influence = 0.12f;       // below 1: the chassis leans less than the tyres push
    float max_travel_cm = 30.0f;
};

// Where one wheel is this step and how far its spring is compressed.
struct WheelState {
    glm::vec3 position{0.0f};  // world
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool on_ground = false;
    float spin = 0.0f;         // radians rolled
    float suspension = 0.0f;   // current length
};

using VehicleId = std::uint64_t;

// Steps the bodies of one engine and delivers their contacts.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: sync transforms, simulate, write moved bodies back, deliver contacts.
    void step(float dt);
    glm::vec3 gravity() const { return gravity_; }

    // The nearest solid collider along a ray (triggers are not hit), skipping `ignore`'s colliders.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                  const Rigidbody* ignore = nullptr);

    // The solid colliders a box (centre, half sizes, rotation) overlaps, skipping `ignore`'s;
    // triggers take no room. For finding a free place before putting something there.
    std::vector<Collider*> overlap_box(glm::vec3 center, glm::vec3 half_extents, glm::quat rotation,
                                       const Rigidbody* ignore = nullptr);

    // Raycast vehicles on a body (the vehicle kit's trucks).
    VehicleId add_vehicle(Rigidbody& chassis, const std::vector<WheelSetup>& wheels, const SuspensionTuning& tuning);
    void remove_vehicle(VehicleId id);
    // False once the vehicle was removed, or went with its chassis body.
    bool has_vehicle(VehicleId id) const;
    // Positive steering turns towards +X, a +Z-facing truck's right.
    void set_wheel(VehicleId id, int wheel, float engine_force, float brake_force, float steer_radians);
    WheelState wheel_state(VehicleId id, int wheel) const;
    // Signed speed along the chassis's forward (+Z) axis, metres a second.
    float vehicle_speed(VehicleId id) const;

    // Called by the components.
    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void body_changed(Rigidbody& body);  // mass or kinematic flag

    struct Impl;
    Impl& impl() { return *impl_; }

    std::size_t body_count() const;
    std::size_t awake_body_count() const;

private:
    Engine& engine_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
};

}  // namespace tg
