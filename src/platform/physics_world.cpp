// The physics world on Bullet. Bodies are compound shapes of their solid box colliders; triggers
// and the static world's boxes are collision objects of their own. Everything is walked in
// creation order, so the same inputs give the same run.
#include "platform/physics_impl.h"

namespace tg {

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt(gravity_));
    // One exact step per call; no interpolation between calls.
    impl_->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

// Actions, loose objects and bodies leave the Bullet world before the members that own them are
// destroyed. A compound shape does not own its children, so they are deleted by hand.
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

// The body starts with mass 0 and an empty compound; the dirty flag has the next step or query
// rebuild the topology. The Body keeps a bare pointer to rb, so remove() must come before rb is
// destroyed.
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
    // Drops this body from the ignore lists of the others, which would else keep a pointer to it
    // after erase.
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
    // The order matters: poses, drag and forces go into Bullet, the world advances, results go
    // back to the objects, and then contacts are turned into events. Hooks run last, so game code
    // sees the poses of the finished step.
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
            // Bullet asks the motion state of a kinematic body for its pose during the step and
            // derives its velocity from the change.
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
            // Both factors are clamped at zero, since a large drag would turn the motion round:
            // drag 5 at dt 0.02 keeps 0.9, while drag 100 gives 1 - 2 = -1, taken as 0.
            float keep_spin = std::max(0.0f, 1.0f - rb.angular_drag * dt);
            b.body->setLinearVelocity(b.body->getLinearVelocity() * keep);
            b.body->setAngularVelocity(b.body->getAngularVelocity() * keep_spin);
            if (b.force != glm::vec3(0.0f)) b.body->applyCentralForce(bt(b.force));
            if (b.torque != glm::vec3(0.0f)) b.body->applyTorque(bt(b.torque));
        }
        // Forces count for one step; those given to a kinematic body are dropped unused.
        b.force = b.torque = glm::vec3(0.0f);
    }
    for (auto& [id, b] : m.bodies) m.refresh_children(b);
    for (auto& [id, l] : m.loose) m.place_loose(l);

    // Zero substeps makes Bullet advance by dt itself in one go, instead of cutting it into fixed
    // steps.
    m.world.stepSimulation(dt, 0);

    for (auto& [id, b] : m.bodies) {
        if (!b.in_world || b.kinematic) continue;
        GameObject& o = b.rb->game_object();
        const btTransform& t = b.body->getWorldTransform();
        glm::quat rot = gl(t.getRotation());
        // Bullet's origin is the centre of mass. With that offset at (0, 1, 0) and a turn of 90
        // degrees about Z, the rotated offset is (-1, 0, 0), so the object sits 1 further along X
        // than the body's origin.
        glm::vec3 pos = gl(t.getOrigin()) - rot * b.rb->center_of_mass;
        if (GameObject* p = o.parent()) {
            o.transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * rot);
            o.set_world_position(pos);
        } else {
            o.transform().rotation = rot;
            o.transform().position = pos;
        }
        // Read back from the object, not copied from pos and rot: going through a parent can round
        // the values, and the next step's exact comparison would take that for a move by game
        // code.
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
            // Bullet keeps points for shapes that are close but still apart; a positive distance
            // is such a gap.
            if (pt.getDistance() > 0.0f) continue;
            Collider* a = m.collider_of(man->getBody0(), pt.m_index0);
            Collider* b = m.collider_of(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            Rigidbody* ra = a->attached_rigidbody();
            Rigidbody* rb = b->attached_rigidbody();
            // A Rigidbody without a body in the world counts as none, so its collider is treated
            // as static.
            if (!m.body_of(ra)) ra = nullptr;
            if (!m.body_of(rb)) rb = nullptr;
            if (ra && ra == rb) continue;
            if (a->is_trigger && b->is_trigger) continue;
            if (!ra && !rb) continue;  // the static world does not meet itself
            // The lower id goes first, so a pair has one key whichever way Bullet reports it: ids
            // 7 and 3 give {3, 7}. swap means a is the higher one.
            bool swap = a->instance_id() > b->instance_id();
            Impl::Pair key = swap ? Impl::Pair{b->instance_id(), a->instance_id()}
                                  : Impl::Pair{a->instance_id(), b->instance_id()};
            if (a->is_trigger || b->is_trigger) {
                triggers.insert(key);
                continue;
            }
            // Static and kinematic colliders give no collision between them, and the first
            // touching point found stands for the whole pair.
            bool moving = (ra && !ra->is_kinematic()) || (rb && !rb->is_kinematic());
            if (!moving || solid_info.count(key)) continue;
            solids.insert(key);
            Collision c;
            // The point lies on the surface of the higher id's collider: body 1 when not swapped,
            // body 0 when swapped.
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
    // Pairs are compared with those of the last step: new ones enter, kept ones stay, and missing
    // ones exit if both ids still resolve. Solid pairs only report their start.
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
    // Runs fn on the components of the collider's object, then of its Rigidbody's object if that
    // is another one. The handles are copied first because a hook may add or remove components
    // while the loop runs.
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
    for (auto& entry : due) {
        // Plain references, not a structured binding: the hooks' lambdas capture them.
        const Event::Kind kind = std::get<0>(entry);
        Handle<Collider>& ha = std::get<1>(entry);
        Handle<Collider>& hb = std::get<2>(entry);
        const Collision& info = std::get<3>(entry);
        Collider* a = ha.get();
        Collider* b = hb.get();
        // Checked anew for each event, as an earlier hook may have destroyed or disabled either
        // side; the event is then dropped, exits included.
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
                // The other side's velocity as seen from this one: if a falls at (0, -5, 0) onto a
                // resting b, a gets (0, 5, 0) and b gets (0, -5, 0).
                for_a.relative_velocity = vb - va;
                Collision for_b = info;
                for_b.normal = -info.normal;
                for_b.collider = a;
                for_b.game_object = &a->game_object();
                for_b.rigidbody = a->attached_rigidbody();
                for_b.relative_velocity = va - vb;
                tell(*a, [&](Component& c) { engine_.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_a); }); });
                // a's hooks may have destroyed b, so its handle is asked again.
                if (hb) tell(*hb, [&](Component& c) { engine_.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_b); }); });
                break;
            }
        }
    }
}

}  // namespace tg
