#pragma once
// The Bullet side of the physics world, shared by its source files (physics_*.cpp) only.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>

#include "platform/engine.h"
#include "platform/physics.h"

namespace tg {

namespace physics_detail {

inline btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Broadphase groups: the static world never needs testing against itself or unowned triggers.
constexpr int kGroupStatic = 1 << 0;
constexpr int kGroupBody = 1 << 1;
constexpr int kGroupTrigger = 1 << 2;
constexpr int kGroupAll = kGroupStatic | kGroupBody | kGroupTrigger;

inline glm::vec3 lossy_scale(const GameObject& o) {
    glm::vec3 s = o.transform().scale;
    for (GameObject* p = o.parent(); p; p = p->parent()) s *= p->transform().scale;
    return glm::abs(s);
}

// Far beyond any map, or not a number: such a place would break the broadphase, so it stays out.
inline bool placeable(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    return std::isfinite(o.x() + o.y() + o.z()) && o.length2() < 1.0e14f;
}

inline bool same_or_ancestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b; o; o = o->parent())
        if (o == a) return true;
    return false;
}

}  // namespace physics_detail

namespace physics_detail {

// The nearest box hit between two points, or none (object nullptr).
struct ExactHit {
    btScalar fraction = 1.0f;
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
};
// Exact against boxes (Bullet's general convex cast loses centimetres on a ground box kilometres
// wide, and a wheel's ray is only a spring's length); skips `skip` and objects without response.
ExactHit exact_ray(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   const btCollisionObject* skip);

// The vehicles' rays skip their own chassis and triggers.
struct ChassisRaycaster : btVehicleRaycaster {
    btBroadphaseInterface* broadphase;
    const btCollisionObject* self;
    ChassisRaycaster(btBroadphaseInterface* b, const btCollisionObject* s) : broadphase(b), self(s) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
};

}  // namespace physics_detail

using namespace physics_detail;

namespace physics_detail {

// Marks a loose object whose bounds stand still (btCollisionObject's third user index).
constexpr int kParked = 1;
// What a Bullet object's user pointer is (its first user index): a Collider or a Rigidbody.
constexpr int kLooseObject = 1;
constexpr int kBodyObject = 2;

// Bullet's world refreshes the bounds of every object each step, the city's thousands of boxes
// too; a parked object keeps the bounds it was given when it last moved. The others are listed in
// the world's order (the order Bullet refreshes them in), listed again after objects come, go or
// are parked: call objects_changed() then.
struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void objects_changed() { listed_ = false; }
    void updateAabbs() override {
        if (!listed_) {
            unparked_.clear();
            for (int i = 0; i < m_collisionObjects.size(); ++i)
                if (m_collisionObjects[i]->getUserIndex3() != kParked) unparked_.push_back(m_collisionObjects[i]);
            listed_ = true;
        }
        for (btCollisionObject* o : unparked_)
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }

private:
    std::vector<btCollisionObject*> unparked_;
    bool listed_ = false;
};

}  // namespace physics_detail

// What placed a box last time: the local transforms from its object up to its body (or the root)
// and its own shape. Comparing them is far cheaper than building world matrices every step.
struct Placement {
    std::vector<Transform> chain;
    glm::vec3 size{0.0f}, center{0.0f};
    bool trigger = false;
    bool valid = false;
    // True when nothing changed since the last call; either way it remembers the present.
    bool unchanged(const BoxCollider& c, const GameObject* stop) {
        bool same = valid && size == c.size && center == c.center && trigger == c.is_trigger;
        std::size_t i = 0;
        for (const GameObject* g = &c.game_object(); g && g != stop; g = g->parent(), ++i) {
            const Transform& t = g->transform();
            if (i >= chain.size()) {
                chain.push_back(t);
                same = false;
                continue;
            }
            Transform& k = chain[i];
            if (k.position != t.position || k.rotation != t.rotation || k.scale != t.scale) {
                k = t;
                same = false;
            }
        }
        if (chain.size() != i) {
            chain.resize(i);
            same = false;
        }
        size = c.size;
        center = c.center;
        trigger = c.is_trigger;
        valid = true;
        return same;
    }
};

// The local transforms above a group of loose boxes that share a parent object, from the parent up
// to the root: a city block's boxes look at the block and the city once a step between them.
struct Ancestry {
    std::vector<Transform> chain;
    std::uint64_t looked = 0;  // the step of the last look
    bool moved = false;        // in that step
    int users = 0;
};

// What placed a loose box last time: its own transform and shape, and its parent's ancestry.
struct LoosePlacement {
    Transform own;
    glm::vec3 size{0.0f}, center{0.0f};
    bool trigger = false;
    bool valid = false;
    std::uint64_t parent_id = 0;  // the parent object's instance id; 0 at the root
    Ancestry* ancestry = nullptr;
};

inline bool same_transform(const Transform& a, const Transform& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// The Bullet objects behind the physics world.
struct PhysicsWorld::Impl {
    // One rigid body in Bullet, with the colliders it carries.
    struct Body {
        Rigidbody* rb = nullptr;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btRigidBody> body;
        std::set<std::uint64_t> members;  // ids of the colliders it carries, solid or trigger
        std::vector<Collider*> solids;  // compound child index -> collider
        std::vector<Placement> placed;  // of each solid, relative to the body's object
        bool in_world = false;
        bool kinematic = false;
        bool keep_awake = false;  // a vehicle's chassis: its wheels push it, so it must never sleep
        glm::vec3 written_pos{0.0f};
        glm::quat written_rot{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 force{0.0f}, torque{0.0f};
    };
    // A static solid box or a trigger: an object of its own, placed from its transform each step.
    struct Loose {
        Collider* collider = nullptr;
        BoxCollider* box = nullptr;  // the same collider when it is a box (the only shape placed)
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        glm::vec3 half{0.0f};
        bool in_world = false;
        int group = 0;
        LoosePlacement placed;
    };
    // One raycast vehicle in Bullet, on its chassis body.
    struct Vehicle {
        std::uint64_t body_id = 0;  // the chassis Rigidbody's id; it may go before the vehicle
        std::unique_ptr<btVehicleRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> vehicle;
        btRaycastVehicle::btVehicleTuning tuning;
        std::vector<WheelSetup> wheels;
        bool in_world = false;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};

    // Keyed by instance id: creation order, the same on every run.
    std::map<std::uint64_t, Body> bodies;
    std::map<std::uint64_t, Collider*> colliders;
    std::map<std::uint64_t, Loose> loose;
    std::vector<Loose*> loose_in_order;  // the map's values, walked every step; made again when it changes
    bool loose_changed = true;
    std::unordered_map<std::uint64_t, Ancestry> ancestries;  // by parent object's instance id
    std::uint64_t steps = 0;
    std::map<VehicleId, Vehicle> vehicles;
    VehicleId next_vehicle = 1;

    // Contacts of the last step: (collider id, collider id) with the lower id first.
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    std::set<Pair> trigger_pairs, solid_pairs;

    Body* body_of(const Rigidbody* rb) {
        if (!rb) return nullptr;
        auto it = bodies.find(rb->instance_id());
        return it == bodies.end() ? nullptr : &it->second;
    }
    const Body* body_of(const Rigidbody* rb) const { return const_cast<Impl*>(this)->body_of(rb); }

    Collider* collider_by_id(std::uint64_t id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : it->second;
    }

    // Which collider of a Bullet object a contact point or ray hit names.
    Collider* collider_of(const btCollisionObject* o, int child) {
        auto* user = static_cast<Object*>(o->getUserPointer());
        if (o->getUserIndex() == kLooseObject) return static_cast<Collider*>(user);
        if (o->getUserIndex() == kBodyObject) {
            auto* rb = static_cast<Rigidbody*>(user);
            Body* b = body_of(rb);
            if (!b || b->solids.empty()) return nullptr;
            if (child < 0 || child >= static_cast<int>(b->solids.size())) child = 0;
            return b->solids[static_cast<std::size_t>(child)];
        }
        return nullptr;
    }

    static void body_frame(const Rigidbody& rb, btTransform& out) {
        const GameObject& o = rb.game_object();
        glm::quat r = o.world_rotation();
        glm::vec3 p = o.world_position() + r * rb.center_of_mass;
        out.setOrigin(bt(p));
        out.setRotation(bt(glm::normalize(r)));
    }

    // A collider's box relative to the frame `frame_pos`/`frame_rot`.
    static void collider_frame(const BoxCollider& c, glm::vec3 frame_pos, glm::quat frame_rot, btTransform& out,
                               glm::vec3& half) {
        const GameObject& o = c.game_object();
        glm::vec3 scale = lossy_scale(o);
        glm::vec3 centre = glm::vec3(o.world_matrix() * glm::vec4(c.center, 1.0f));
        glm::quat inv = glm::inverse(frame_rot);
        out.setOrigin(bt(inv * (centre - frame_pos)));
        out.setRotation(bt(glm::normalize(inv * o.world_rotation())));
        // Within what a float broadphase handles: from 5 mm to 100 km a side.
        half = glm::clamp(glm::abs(c.size) * scale * 0.5f, glm::vec3(0.005f), glm::vec3(5.0e4f));
        if (!std::isfinite(half.x + half.y + half.z)) half = glm::vec3(0.5f);
    }

    // ---- topology (physics_topology.cpp) ----
    // Which body each collider moves with (absent: the static world). Found once when the
    // collider, or a body on it or above it, comes or goes; every change waits for the next step
    // (or query), when the hierarchy is complete.
    std::unordered_map<std::uint64_t, std::uint64_t> owner;
    std::set<std::uint64_t> unplaced;       // colliders whose body is to be found again
    std::vector<std::uint64_t> new_bodies;  // bodies whose subtree's colliders may now be theirs
    bool topology_changed = true;           // a body or collider came or went, or a body changed

    // Brings ownership, the bodies and the loose objects up to date; nothing when nothing changed.
    void update_topology();
    void claim_subtree_colliders(const Body& b);
    void find_owner(std::uint64_t collider_id);
    void sort_loose(std::uint64_t collider_id);
    void keep_hierarchy_apart(Body& b);
    void forget_collider(std::uint64_t collider_id);
    void forget_body(std::uint64_t body_id);

    // ---- bodies (physics_bodies.cpp) ----
    void remove_body_from_world(Body& b);
    void rebuild_body(Body& b);
    // Colliders that moved on their body since it was built (a trailer swinging behind its truck)
    // take their new place in its compound shape.
    void refresh_children(Body& b);
    void sync_vehicles();
    // Game transforms, drag and forces into Bullet before a step; its results back after it.
    void push_bodies(float dt);
    void pull_bodies();

    // ---- contacts (physics_contacts.cpp) ----
    // One contact hook due after a step, with handles: a hook may destroy what a later one names.
    struct Due {
        enum Kind { Enter, Stay, Exit, CollisionEnter } kind;
        Handle<Collider> a, b;  // a has the lower id
        Collision info;         // of a solid contact, seen from a's side
    };
    Engine* engine = nullptr;
    // The body a collider moves with, as the step found it; nullptr for the static world.
    Rigidbody* owner_body(const Collider& c) const;
    // The contacts Bullet's step left, as enter / stay / exit / collision-enter against the last step's.
    std::vector<Due> contact_events();
    void deliver(std::vector<Due>& due);

    // ---- loose objects (physics_loose.cpp) ----
    // Every body's moved pieces and every loose object into place before a step.
    void place_colliders();
    void place_loose(Loose& l);
    // True when neither the box, its object nor anything above it changed since the last step;
    // either way it remembers the present.
    bool loose_unchanged(Loose& l);
    void leave_ancestry(Loose& l);
    void remove_loose(Loose& l);
    void add_loose_to_world(Loose& l, int group);
    void refresh_loose_bounds(Loose& l);
};
}  // namespace tg
