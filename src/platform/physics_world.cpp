// The physics world on Bullet. Bodies are compound shapes of their solid box colliders; triggers
// and the static world's boxes are collision objects of their own. Everything is walked in
// creation order, so the same inputs give the same run.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/physics.h"

namespace tg {

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Broadphase groups: the static world never needs testing against itself or unowned triggers.
constexpr int kGroupStatic = 1 << 0;
constexpr int kGroupBody = 1 << 1;
constexpr int kGroupTrigger = 1 << 2;
constexpr int kGroupAll = kGroupStatic | kGroupBody | kGroupTrigger;

glm::vec3 lossy_scale(const GameObject& o) {
    glm::vec3 s = o.transform().scale;
    for (GameObject* p = o.parent(); p; p = p->parent()) s *= p->transform().scale;
    return glm::abs(s);
}

// Far beyond any map, or not a number: such a place would break the broadphase, so it stays out.
bool placeable(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    return std::isfinite(o.x() + o.y() + o.z()) && o.length2() < 1.0e14f;
}

bool same_or_ancestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b; o; o = o->parent())
        if (o == a) return true;
    return false;
}

}  // namespace

struct PhysicsWorld::Impl {
    struct Body {
        Rigidbody* rb = nullptr;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btRigidBody> body;
        std::vector<Collider*> solids;  // compound child index -> collider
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
    };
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
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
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

    void place_loose(Loose& l) {
        auto* box = dynamic_cast<BoxCollider*>(l.collider);
        if (!box) return;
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

// ---- rays: exact against boxes (Bullet's general convex cast loses centimetres on a ground
// box kilometres wide, and a wheel's ray is only a spring's length) ----

namespace {

struct ExactHit {
    btScalar fraction = 1.0f;
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

bool ray_box(const btTransform& t, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& frac,
             btVector3& normal) {
    btTransform inv = t.inverse();
    btVector3 a = inv * from, d = inv * to - a;
    btScalar tmin = 0.0f, tmax = 1.0f;
    int axis = -1;
    btScalar sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // from inside: a ray meets a box only from outside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    frac = tmin;
    normal = t.getBasis() * n;
    return true;
}

struct RayCandidates : btBroadphaseRayCallback {
    btVector3 from, to;
    std::function<bool(const btCollisionObject*)> accept;
    ExactHit best;
    RayCandidates(const btVector3& f, const btVector3& t) : from(f), to(t) {
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(t - f);
    }
    void test(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t, int child) {
        btScalar frac;
        btVector3 n;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            auto* box = static_cast<const btBoxShape*>(shape);
            if (ray_box(t, box->getHalfExtentsWithMargin(), from, to, frac, n) && frac < best.fraction) {
                best.fraction = frac;
                best.normal = n;
                best.object = o;
                best.child = child;
            }
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                test(o, c->getChildShape(i), t * c->getChildTransform(i), i);
        }
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (accept(o)) test(o, o->getCollisionShape(), o->getWorldTransform(), -1);
        return true;
    }
};

ExactHit exact_ray(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   const btCollisionObject* skip) {
    RayCandidates cb(from, to);
    cb.accept = [skip](const btCollisionObject* o) { return o != skip && o->hasContactResponse(); };
    broadphase.rayTest(from, to, cb);
    return cb.best;
}

// The vehicles' rays skip their own chassis and triggers.
struct ChassisRaycaster : btVehicleRaycaster {
    btBroadphaseInterface* broadphase;
    const btCollisionObject* self;
    ChassisRaycaster(btBroadphaseInterface* b, const btCollisionObject* s) : broadphase(b), self(s) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        ExactHit h = exact_ray(*broadphase, from, to, self);
        if (!h.object) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, h.fraction);
        result.m_hitNormalInWorld = h.normal;
        result.m_distFraction = h.fraction;
        return const_cast<btCollisionObject*>(h.object);
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt(gravity_));
    // One exact step per call; no interpolation between calls.
    impl_->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, v] : impl_->vehicles)
        if (v.in_world) impl_->world.removeAction(v.vehicle.get());
    for (auto& [id, l] : impl_->loose) impl_->remove_loose(l);
    for (auto& [id, b] : impl_->bodies) {
        impl_->remove_body_from_world(b);
        for (int i = 0; b.shape && i < b.shape->getNumChildShapes(); ++i) delete b.shape->getChildShape(i);
    }
}

std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }

std::size_t PhysicsWorld::awake_body_count() const {
    std::size_t n = 0;
    for (auto& [id, b] : impl_->bodies)
        if (b.in_world && !b.kinematic && b.body->isActive()) ++n;
    return n;
}

void PhysicsWorld::add(Rigidbody& rb) {
    Impl::Body b;
    b.rb = &rb;
    btTransform frame;
    Impl::body_frame(rb, frame);
    b.motion = std::make_unique<btDefaultMotionState>(frame);
    b.shape = std::make_unique<btCompoundShape>(false);
    b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, b.motion.get(), b.shape.get()));
    b.body->setUserPointer(static_cast<Object*>(&rb));
    b.body->setFriction(0.6f);
    impl_->bodies.emplace(rb.instance_id(), std::move(b));
    impl_->topology_dirty = true;
}

void PhysicsWorld::remove(Rigidbody& rb) {
    auto it = impl_->bodies.find(rb.instance_id());
    if (it == impl_->bodies.end()) return;
    impl_->remove_body_from_world(it->second);
    // Its vehicles go with it; their owners add them again on the body's return.
    std::erase_if(impl_->vehicles, [&](const auto& kv) { return kv.second.body_id == rb.instance_id(); });
    for (auto& [id, b] : impl_->bodies)
        if (&b != &it->second) b.body->setIgnoreCollisionCheck(it->second.body.get(), false);
    for (int i = 0; i < it->second.shape->getNumChildShapes(); ++i) delete it->second.shape->getChildShape(i);
    impl_->bodies.erase(it);
    impl_->topology_dirty = true;
}

void PhysicsWorld::add(Collider& c) {
    impl_->colliders[c.instance_id()] = &c;
    impl_->topology_dirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    impl_->colliders.erase(c.instance_id());
    if (auto it = impl_->loose.find(c.instance_id()); it != impl_->loose.end()) {
        impl_->remove_loose(it->second);
        impl_->loose.erase(it);
    }
    impl_->topology_dirty = true;
}

void PhysicsWorld::body_changed(Rigidbody&) { impl_->topology_dirty = true; }

// ---- one step ----

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    if (m.topology_dirty) m.rebuild_topology();
    m.sync_vehicles();

    for (auto& [id, b] : m.bodies) {
        if (!b.in_world) continue;
        Rigidbody& rb = *b.rb;
        GameObject& o = rb.game_object();
        glm::vec3 pos = o.world_position();
        glm::quat rot = o.world_rotation();
        if (b.kinematic) {
            btTransform t;
            Impl::body_frame(rb, t);
            b.motion->setWorldTransform(t);
        } else {
            // Moved by game code since the last step: take the new place.
            if (pos != b.written_pos || rot != b.written_rot) {
                btTransform t;
                Impl::body_frame(rb, t);
                b.body->setWorldTransform(t);
                b.motion->setWorldTransform(t);
                b.body->activate(true);
            }
            // The game's drag: each step the velocity loses drag * dt of itself.
            float keep = std::max(0.0f, 1.0f - rb.drag * dt);
            float keep_spin = std::max(0.0f, 1.0f - rb.angular_drag * dt);
            b.body->setLinearVelocity(b.body->getLinearVelocity() * keep);
            b.body->setAngularVelocity(b.body->getAngularVelocity() * keep_spin);
            if (b.force != glm::vec3(0.0f)) b.body->applyCentralForce(bt(b.force));
            if (b.torque != glm::vec3(0.0f)) b.body->applyTorque(bt(b.torque));
        }
        b.force = b.torque = glm::vec3(0.0f);
    }
    for (auto& [id, l] : m.loose) m.place_loose(l);

    m.world.stepSimulation(dt, 0);

    for (auto& [id, b] : m.bodies) {
        if (!b.in_world || b.kinematic) continue;
        GameObject& o = b.rb->game_object();
        const btTransform& t = b.body->getWorldTransform();
        glm::quat rot = gl(t.getRotation());
        glm::vec3 pos = gl(t.getOrigin()) - rot * b.rb->center_of_mass;
        if (GameObject* p = o.parent()) {
            o.transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * rot);
            o.set_world_position(pos);
        } else {
            o.transform().rotation = rot;
            o.transform().position = pos;
        }
        b.written_pos = o.world_position();
        b.written_rot = o.world_rotation();
    }

    // ---- contacts ----
    std::set<Impl::Pair> triggers, solids;
    std::map<Impl::Pair, Collision> solid_info;  // seen from the lower id's side
    int n = m.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < man->getNumContacts(); ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            if (pt.getDistance() > 0.0f) continue;
            Collider* a = m.collider_of(man->getBody0(), pt.m_index0);
            Collider* b = m.collider_of(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            Rigidbody* ra = a->attached_rigidbody();
            Rigidbody* rb = b->attached_rigidbody();
            if (!m.body_of(ra)) ra = nullptr;
            if (!m.body_of(rb)) rb = nullptr;
            if (ra && ra == rb) continue;
            if (a->is_trigger && b->is_trigger) continue;
            if (!ra && !rb) continue;  // the static world does not meet itself
            bool swap = a->instance_id() > b->instance_id();
            Impl::Pair key = swap ? Impl::Pair{b->instance_id(), a->instance_id()}
                                  : Impl::Pair{a->instance_id(), b->instance_id()};
            if (a->is_trigger || b->is_trigger) {
                triggers.insert(key);
                continue;
            }
            bool moving = (ra && !ra->is_kinematic()) || (rb && !rb->is_kinematic());
            if (!moving || solid_info.count(key)) continue;
            solids.insert(key);
            Collision c;
            c.point = gl(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            // The manifold's normal points from body 1 to body 0.
            glm::vec3 normal = gl(pt.m_normalWorldOnB);
            c.normal = swap ? -normal : normal;
            solid_info[key] = c;
        }
    }

    struct Event {
        enum Kind { Enter, Stay, Exit, CollisionEnter } kind;
        Impl::Pair pair;
    };
    std::vector<Event> events;
    for (auto& p : triggers) events.push_back({m.trigger_pairs.count(p) ? Event::Stay : Event::Enter, p});
    for (auto& p : m.trigger_pairs)
        if (!triggers.count(p) && m.collider_by_id(p.first) && m.collider_by_id(p.second))
            events.push_back({Event::Exit, p});
    for (auto& p : solids)
        if (!m.solid_pairs.count(p)) events.push_back({Event::CollisionEnter, p});
    m.trigger_pairs = std::move(triggers);
    m.solid_pairs = std::move(solids);

    // Handles, since a hook may destroy or disable what a later event names.
    std::vector<std::tuple<Event::Kind, Handle<Collider>, Handle<Collider>, Collision>> due;
    for (auto& e : events) {
        Collider* a = m.collider_by_id(e.pair.first);
        Collider* b = m.collider_by_id(e.pair.second);
        if (!a || !b) continue;
        due.emplace_back(e.kind, Handle<Collider>(a), Handle<Collider>(b),
                         e.kind == Event::CollisionEnter ? solid_info[e.pair] : Collision{});
    }
    auto velocity_of = [](Collider* c) {
        Rigidbody* rb = c->attached_rigidbody();
        return rb ? rb->velocity() : glm::vec3(0.0f);
    };
    auto tell = [this](Collider& self, const std::function<void(Component&)>& fn) {
        GameObject* objs[2] = {&self.game_object(), nullptr};
        if (Rigidbody* rb = self.attached_rigidbody(); rb && &rb->game_object() != objs[0]) objs[1] = &rb->game_object();
        for (GameObject* o : objs) {
            if (!o) continue;
            std::vector<Handle<Component>> comps;
            for (auto& c : o->components()) comps.emplace_back(c.get());
            for (auto& h : comps)
                if (Component* c = h.get(); c && c->is_active_and_enabled()) fn(*c);
        }
    };
    for (auto& [kind, ha, hb, info] : due) {
        Collider* a = ha.get();
        Collider* b = hb.get();
        if (!a || !b || !a->is_active_and_enabled() || !b->is_active_and_enabled()) continue;
        switch (kind) {
            case Event::Enter:
                tell(*a, [&](Component& c) { engine_.run_hook(c, "on_trigger_enter", [&] { c.on_trigger_enter(*hb); }); });
                tell(*b, [&](Component& c) { engine_.run_hook(c, "on_trigger_enter", [&] { c.on_trigger_enter(*ha); }); });
                break;
            case Event::Stay:
                tell(*a, [&](Component& c) { engine_.run_hook(c, "on_trigger_stay", [&] { c.on_trigger_stay(*hb); }); });
                tell(*b, [&](Component& c) { engine_.run_hook(c, "on_trigger_stay", [&] { c.on_trigger_stay(*ha); }); });
                break;
            case Event::Exit:
                tell(*a, [&](Component& c) { engine_.run_hook(c, "on_trigger_exit", [&] { c.on_trigger_exit(*hb); }); });
                tell(*b, [&](Component& c) { engine_.run_hook(c, "on_trigger_exit", [&] { c.on_trigger_exit(*ha); }); });
                break;
            case Event::CollisionEnter: {
                glm::vec3 va = velocity_of(a), vb = velocity_of(b);
                Collision for_a = info;  // a is the lower id: the normal points towards a
                for_a.collider = b;
                for_a.game_object = &b->game_object();
                for_a.rigidbody = b->attached_rigidbody();
                for_a.relative_velocity = vb - va;
                Collision for_b = info;
                for_b.normal = -info.normal;
                for_b.collider = a;
                for_b.game_object = &a->game_object();
                for_b.rigidbody = a->attached_rigidbody();
                for_b.relative_velocity = va - vb;
                tell(*a, [&](Component& c) { engine_.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_a); }); });
                if (hb) tell(*hb, [&](Component& c) { engine_.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_b); }); });
                break;
            }
        }
    }
}

// ---- rays ----

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                            const Rigidbody* ignore) {
    Impl& m = *impl_;
    if (m.topology_dirty) m.rebuild_topology();
    float len = glm::length(direction);
    if (len <= 0.0f || max_distance <= 0.0f) return std::nullopt;
    glm::vec3 to = origin + direction / len * max_distance;
    const btCollisionObject* skip = nullptr;
    if (const Impl::Body* b = m.body_of(ignore)) skip = b->body.get();
    ExactHit h = exact_ray(m.broadphase, bt(origin), bt(to), skip);
    if (!h.object) return std::nullopt;
    RayHit hit;
    hit.point = glm::mix(origin, to, static_cast<float>(h.fraction));
    hit.normal = gl(h.normal);
    hit.distance = h.fraction * max_distance;
    hit.collider = m.collider_of(h.object, h.child);
    return hit;
}

// ---- vehicles ----

VehicleId PhysicsWorld::add_vehicle(Rigidbody& chassis, const std::vector<WheelSetup>& wheels,
                                    const SuspensionTuning& tuning) {
    Impl& m = *impl_;
    Impl::Body* b = m.body_of(&chassis);
    if (!b) throw std::logic_error("a vehicle needs an enabled Rigidbody in the world");
    Impl::Vehicle v;
    v.body_id = chassis.instance_id();
    b->keep_awake = true;
    v.wheels = wheels;
    v.tuning.m_suspensionStiffness = tuning.stiffness;
    v.tuning.m_suspensionCompression = tuning.damping_compression;
    v.tuning.m_suspensionDamping = tuning.damping_relaxation;
    v.tuning.m_frictionSlip = tuning.friction_slip;
    v.tuning.m_maxSuspensionTravelCm = tuning.max_travel_cm;
    v.tuning.m_maxSuspensionForce = std::max(chassis.mass, 1.0f) * 9.81f * 3.0f;
    v.raycaster = std::make_unique<ChassisRaycaster>(&m.broadphase, b->body.get());
    v.vehicle = std::make_unique<btRaycastVehicle>(v.tuning, b->body.get(), v.raycaster.get());
    v.vehicle->setCoordinateSystem(0, 1, 2);  // right = x, up = y, forward = z
    b->body->setActivationState(DISABLE_DEACTIVATION);
    for (const WheelSetup& w : wheels) {
        // Bullet hangs the wheel below its connection point: put that point above the centre.
        glm::vec3 conn = w.connection - chassis.center_of_mass + glm::vec3(0.0f, w.suspension_rest, 0.0f);
        btWheelInfo& info = v.vehicle->addWheel(bt(conn), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspension_rest,
                                                w.radius, v.tuning, w.steered);
        info.m_rollInfluence = tuning.roll_influence;
    }
    VehicleId id = m.next_vehicle++;
    m.vehicles.emplace(id, std::move(v));
    m.sync_vehicles();
    return id;
}

bool PhysicsWorld::has_vehicle(VehicleId id) const { return impl_->vehicles.count(id) != 0; }

void PhysicsWorld::remove_vehicle(VehicleId id) {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end()) return;
    if (it->second.in_world) impl_->world.removeAction(it->second.vehicle.get());
    impl_->vehicles.erase(it);
}

void PhysicsWorld::set_wheel(VehicleId id, int wheel, float engine_force, float brake_force, float steer_radians) {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || wheel < 0 || wheel >= it->second.vehicle->getNumWheels()) return;
    btRaycastVehicle& v = *it->second.vehicle;
    v.applyEngineForce(engine_force, wheel);
    // Bullet's brake is the most rolling impulse a step may take.
    v.setBrake(brake_force * kFixedStep, wheel);
    // Positive steers right: about +Y, towards +X, the right of a truck facing +Z on screen.
    v.setSteeringValue(steer_radians, wheel);
}

WheelState PhysicsWorld::wheel_state(VehicleId id, int wheel) const {
    WheelState s;
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || !impl_->bodies.count(it->second.body_id) || wheel < 0 ||
        wheel >= it->second.vehicle->getNumWheels())
        return s;
    btRaycastVehicle& v = *it->second.vehicle;
    v.updateWheelTransform(wheel, false);
    const btWheelInfo& w = v.getWheelInfo(wheel);
    s.position = gl(w.m_worldTransform.getOrigin());
    s.rotation = gl(w.m_worldTransform.getRotation());
    s.on_ground = w.m_raycastInfo.m_isInContact;
    s.spin = w.m_rotation;
    s.suspension = w.m_raycastInfo.m_suspensionLength;
    return s;
}

float PhysicsWorld::vehicle_speed(VehicleId id) const {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end() || !impl_->bodies.count(it->second.body_id)) return 0.0f;
    const btRigidBody* b = it->second.vehicle->getRigidBody();
    btVector3 fwd = b->getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(b->getLinearVelocity().dot(fwd));
}

// ---- components ----

Rigidbody* Collider::attached_rigidbody() const {
    for (GameObject* o = &game_object(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
    return nullptr;
}

void Collider::on_enable() { engine().physics().add(*this); }
void Collider::on_disable() { engine().physics().remove(*this); }
void Collider::on_destroy() {
    if (has_engine()) engine().physics().remove(*this);
}

void Rigidbody::on_enable() { engine().physics().add(*this); }
void Rigidbody::on_disable() { engine().physics().remove(*this); }
void Rigidbody::on_destroy() {
    if (has_engine()) engine().physics().remove(*this);
}

void Rigidbody::set_kinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    if (has_engine() && is_active_and_enabled()) engine().physics().body_changed(*this);
}

void Rigidbody::set_mass(float kg) {
    if (mass == kg) return;
    mass = kg;
    if (has_engine() && is_active_and_enabled()) engine().physics().body_changed(*this);
}

namespace {
btRigidBody* bullet_body(const Rigidbody& rb) {
    if (!rb.has_engine() || !rb.is_active_and_enabled()) return nullptr;
    auto& m = rb.engine().physics().impl();
    auto* b = m.body_of(&rb);
    return b ? b->body.get() : nullptr;
}
}  // namespace

glm::vec3 Rigidbody::velocity() const {
    btRigidBody* b = bullet_body(*this);
    return b ? gl(b->getLinearVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::set_velocity(glm::vec3 v) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        b->setLinearVelocity(bt(v));
        b->activate(true);
    }
}
glm::vec3 Rigidbody::angular_velocity() const {
    btRigidBody* b = bullet_body(*this);
    return b ? gl(b->getAngularVelocity()) : glm::vec3(0.0f);
}
void Rigidbody::set_angular_velocity(glm::vec3 w) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        b->setAngularVelocity(bt(w));
        b->activate(true);
    }
}
void Rigidbody::add_force(glm::vec3 f) {
    if (!has_engine() || !is_active_and_enabled()) return;
    if (auto* b = engine().physics().impl().body_of(this)) b->force += f;
}
void Rigidbody::add_force_at(glm::vec3 f, glm::vec3 point) {
    if (btRigidBody* b = bullet_body(*this); b && !kinematic_) {
        b->applyForce(bt(f), bt(point) - b->getCenterOfMassPosition());
        b->activate(true);
    }
}
void Rigidbody::add_torque(glm::vec3 t) {
    if (!has_engine() || !is_active_and_enabled()) return;
    if (auto* b = engine().physics().impl().body_of(this)) b->torque += t;
}
bool Rigidbody::sleeping() const {
    btRigidBody* b = bullet_body(*this);
    return b && !b->isActive();
}
void Rigidbody::wake_up() {
    if (btRigidBody* b = bullet_body(*this)) b->activate(true);
}
void Rigidbody::teleport(glm::vec3 position, glm::quat rotation, bool keep_velocity) {
    GameObject& o = game_object();
    if (GameObject* p = o.parent()) {
        o.transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * rotation);
        o.set_world_position(position);
    } else {
        o.transform().position = position;
        o.transform().rotation = rotation;
    }
    if (!keep_velocity) {
        set_velocity(glm::vec3(0.0f));
        set_angular_velocity(glm::vec3(0.0f));
    }
}

}  // namespace tg
