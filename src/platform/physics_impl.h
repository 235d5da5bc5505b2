#pragma once
// The Bullet side of the physics world, shared by its source files (physics_*.cpp) only.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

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

// The Bullet objects behind the physics world.
struct PhysicsWorld::Impl {
    // One rigid body in Bullet, with the colliders it carries.
    struct Body {
        Rigidbody* rb = nullptr;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btRigidBody> body;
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
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        glm::vec3 half{0.0f};
        bool in_world = false;
        int group = 0;
        Placement placed;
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
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Keyed by instance id: creation order, the same on every run.
    std::map<std::uint64_t, Body> bodies;
    std::map<std::uint64_t, Collider*> colliders;
    std::map<std::uint64_t, Loose> loose;
    std::map<VehicleId, Vehicle> vehicles;
    VehicleId next_vehicle = 1;
    bool topology_dirty = true;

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
        if (auto* c = dynamic_cast<Collider*>(user)) return c;
        if (auto* rb = dynamic_cast<Rigidbody*>(user)) {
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

    void remove_body_from_world(Body& b) {
        if (!b.in_world) return;
        for (auto& [id, v] : vehicles)
            if (v.body_id == b.rb->instance_id() && v.in_world) {
                world.removeAction(v.vehicle.get());
                v.in_world = false;
            }
        world.removeRigidBody(b.body.get());
        b.in_world = false;
    }

    void rebuild_body(Body& b) {
        remove_body_from_world(b);
        Rigidbody& rb = *b.rb;
        btTransform frame;
        body_frame(rb, frame);
        glm::vec3 fpos = gl(frame.getOrigin());
        glm::quat frot = gl(frame.getRotation());
        auto shape = std::make_unique<btCompoundShape>(false);
        b.solids.clear();
        b.placed.clear();
        for (auto& [id, c] : colliders) {
            auto* box = dynamic_cast<BoxCollider*>(c);
            if (!box || c->is_trigger || c->attached_rigidbody() != &rb) continue;
            btTransform t;
            glm::vec3 half;
            collider_frame(*box, fpos, frot, t, half);
            shape->addChildShape(t, new btBoxShape(bt(half)));
            b.solids.push_back(c);
        }
        b.kinematic = rb.is_kinematic();
        btScalar mass = b.kinematic || b.solids.empty() ? 0.0f : std::clamp(rb.mass, 0.001f, 1.0e7f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            // Parts that swing on a body of their own making (a trailer) collide with it but do not
            // make it harder to turn.
            btCompoundShape turning(false);
            for (int i = 0; i < shape->getNumChildShapes(); ++i)
                if (!b.solids[static_cast<std::size_t>(i)]->swings_freely)
                    turning.addChildShape(shape->getChildTransform(i), shape->getChildShape(i));
            (turning.getNumChildShapes() > 0 ? turning : *shape).calculateLocalInertia(mass, inertia);
        }
        b.body->setCollisionShape(shape.get());
        for (int i = 0; b.shape && i < b.shape->getNumChildShapes(); ++i) delete b.shape->getChildShape(i);
        b.shape = std::move(shape);
        b.body->setMassProps(mass, inertia);
        b.body->setWorldTransform(frame);
        b.motion->setWorldTransform(frame);
        int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        b.body->setDamping(0, 0);  // drag is ours, see apply_drag
        if (b.kinematic) {
            b.body->setLinearVelocity({0, 0, 0});
            b.body->setAngularVelocity({0, 0, 0});
        }
        if (b.kinematic || b.keep_awake) {
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.body->getActivationState() == DISABLE_DEACTIVATION) {
            b.body->forceActivationState(ACTIVE_TAG);
        }
        b.body->updateInertiaTensor();
        if (!b.solids.empty() && placeable(frame)) {
            world.addRigidBody(b.body.get(), kGroupBody, kGroupAll);
            b.in_world = true;
        }
        // Adding a body gives it the world's gravity; a body without gravity keeps none.
        b.body->setGravity(rb.use_gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
        b.written_pos = rb.game_object().world_position();
        b.written_rot = rb.game_object().world_rotation();
        b.body->activate(true);
    }

    // Colliders that moved on their body since it was built (a trailer swinging behind its truck)
    // take their new place in its compound shape.
    void refresh_children(Body& b) {
        if (!b.in_world || b.solids.empty()) return;
        b.placed.resize(b.solids.size());
        const GameObject* body_object = &b.rb->game_object();
        std::vector<int> changed;
        for (int i = 0; i < static_cast<int>(b.solids.size()); ++i) {
            auto* box = dynamic_cast<BoxCollider*>(b.solids[static_cast<std::size_t>(i)]);
            if (box && !b.placed[static_cast<std::size_t>(i)].unchanged(*box, body_object)) changed.push_back(i);
        }
        if (changed.empty()) return;
        btTransform frame;
        body_frame(*b.rb, frame);
        glm::vec3 fpos = gl(frame.getOrigin());
        glm::quat frot = gl(frame.getRotation());
        bool moved = false;
        for (int i : changed) {
            auto* box = static_cast<BoxCollider*>(b.solids[static_cast<std::size_t>(i)]);
            btTransform t;
            glm::vec3 half;
            collider_frame(*box, fpos, frot, t, half);
            const btTransform& old = b.shape->getChildTransform(i);
            bool same = (old.getOrigin() - t.getOrigin()).length2() < 1e-8f &&
                        std::abs(old.getRotation().dot(t.getRotation())) > 1.0f - 1e-7f;
            if (same) continue;
            b.shape->updateChildTransform(i, t, false);
            moved = true;
        }
        if (moved) {
            b.shape->recalculateLocalAabb();
            world.updateSingleAabb(b.body.get());
        }
    }

    void place_loose(Loose& l) {
        auto* box = dynamic_cast<BoxCollider*>(l.collider);
        if (!box) return;
        // A box whose object and ancestors have not moved stays where it is (most of a city).
        if (l.placed.unchanged(*box, nullptr) && l.in_world) return;
        btTransform t;
        glm::vec3 half;
        collider_frame(*box, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), t, half);
        if (!placeable(t)) {
            remove_loose(l);
            return;
        }
        if (half != l.half) {
            l.half = half;
            l.shape = std::make_unique<btBoxShape>(bt(half));
            l.object->setCollisionShape(l.shape.get());
            if (l.in_world) {
                world.removeCollisionObject(l.object.get());
                l.in_world = false;
            }
        }
        l.object->setWorldTransform(t);
        int group = l.collider->is_trigger ? kGroupTrigger : kGroupStatic;
        if (l.in_world && group != l.group) {
            world.removeCollisionObject(l.object.get());
            l.in_world = false;
        }
        if (!l.in_world) {
            int mask = group == kGroupStatic ? (kGroupBody | kGroupTrigger)
                                             : (l.collider->attached_rigidbody() ? kGroupAll : kGroupBody | kGroupTrigger);
            l.object->setCollisionFlags(l.collider->is_trigger
                                            ? btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT
                                            : btCollisionObject::CF_STATIC_OBJECT);
            if (l.collider->is_trigger) l.object->setActivationState(DISABLE_DEACTIVATION);
            world.addCollisionObject(l.object.get(), group, mask);
            l.in_world = true;
            l.group = group;
        } else {
            world.updateSingleAabb(l.object.get());
        }
    }

    void remove_loose(Loose& l) {
        if (l.in_world) world.removeCollisionObject(l.object.get());
        l.in_world = false;
    }

    // A body's pieces that are no longer solid children of it, and loose pieces that now belong
    // to a body, move across.
    void rebuild_topology() {
        topology_dirty = false;
        for (auto& [id, b] : bodies) rebuild_body(b);
        for (auto& [id, c] : colliders) {
            bool is_loose = c->is_trigger || c->attached_rigidbody() == nullptr || !body_of(c->attached_rigidbody());
            auto it = loose.find(id);
            if (is_loose && it == loose.end()) {
                Loose l;
                l.collider = c;
                l.object = std::make_unique<btCollisionObject>();
                l.object->setUserPointer(static_cast<Object*>(c));
                it = loose.emplace(id, std::move(l)).first;
            } else if (!is_loose && it != loose.end()) {
                remove_loose(it->second);
                loose.erase(it);
            }
        }
        // Parts of one hierarchy (a truck and its trailer) never push each other.
        std::vector<Body*> list;
        for (auto& [id, b] : bodies) list.push_back(&b);
        for (Body* a : list)
            for (Body* b : list)
                if (a != b && (same_or_ancestor(&a->rb->game_object(), &b->rb->game_object()) ||
                               same_or_ancestor(&b->rb->game_object(), &a->rb->game_object())))
                    a->body->setIgnoreCollisionCheck(b->body.get(), true);
    }

    void sync_vehicles() {
        for (auto& [id, v] : vehicles) {
            auto it = bodies.find(v.body_id);
            Body* b = it == bodies.end() ? nullptr : &it->second;
            if (!v.in_world && b && b->in_world) {
                world.addAction(v.vehicle.get());
                v.in_world = true;
            }
        }
    }
};
}  // namespace tg
