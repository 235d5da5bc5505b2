// The physics world on Bullet. Bodies are compound shapes of their solid box colliders; triggers
// and the static world's boxes are collision objects of their own. Everything is walked in
// creation order, so the same inputs give the same run.
#include "platform/physics_impl.h"

namespace tg {

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->engine = &engine;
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

void PhysicsWorld::add(Rigidbody& rb) {
    Impl::Body b;
    b.rb = &rb;
    btTransform frame;
    Impl::body_frame(rb, frame);
    b.motion = std::make_unique<btDefaultMotionState>(frame);
    b.shape = std::make_unique<btCompoundShape>(false);
    b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, b.motion.get(), b.shape.get()));
    b.body->setUserPointer(static_cast<Object*>(&rb));
    b.body->setUserIndex(kBodyObject);
    b.body->setFriction(0.6f);
    if (impl_->bodies.emplace(rb.instance_id(), std::move(b)).second) impl_->new_bodies.push_back(rb.instance_id());
    impl_->topology_changed = true;
}

void PhysicsWorld::remove(Rigidbody& rb) { impl_->forget_body(rb.instance_id()); }

void PhysicsWorld::add(Collider& c) {
    impl_->colliders[c.instance_id()] = &c;
    impl_->unplaced.insert(c.instance_id());
    impl_->topology_changed = true;
}

void PhysicsWorld::remove(Collider& c) { impl_->forget_collider(c.instance_id()); }

void PhysicsWorld::body_changed(Rigidbody&) { impl_->topology_changed = true; }

// ---- one step ----

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    m.update_topology();
    m.sync_vehicles();
    m.push_bodies(dt);
    m.place_colliders();
    m.world.stepSimulation(dt, 0);
    m.pull_bodies();
    std::vector<Impl::Due> due = m.contact_events();
    m.deliver(due);
}

}  // namespace tg
