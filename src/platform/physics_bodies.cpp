// The rigid bodies of the physics world: built from the colliders they carry, moved by game code
// before a step and written back after it.
#include "platform/physics_impl.h"

namespace tg {

// Vehicles on this body leave the world before it does, so no action steps a chassis that is gone.
// Their records stay, and sync_vehicles puts them back once the body returns. A body already out
// is left alone.
void PhysicsWorld::Impl::remove_body_from_world(Body& b) {
    if (!b.in_world) return;
    for (auto& [id, v] : vehicles)
        if (v.body_id == b.rb->instance_id() && v.in_world) {
            world.removeAction(v.vehicle.get());
            v.in_world = false;
        }
    world.removeRigidBody(b.body.get());
    world.objects_changed();
    b.in_world = false;
}

// Builds the body anew from its current colliders and settings. It leaves the world first, because
// its shape, mass and kinematic flag all change here, and goes back in only at the end.
void PhysicsWorld::Impl::rebuild_body(Body& b) {
    remove_body_from_world(b);
    Rigidbody& rb = *b.rb;
    btTransform frame;
    body_frame(rb, frame);
    glm::vec3 fpos = gl(frame.getOrigin());
    glm::quat frot = gl(frame.getRotation());
    auto shape = std::make_unique<btCompoundShape>(false);
    b.solids.clear();
    b.placed.clear();
    // Its solid boxes in creation order: compound child i is solids[i].
    for (std::uint64_t id : b.members) {
        Collider* c = collider_by_id(id);
        auto* box = dynamic_cast<BoxCollider*>(c);
        // An id that no longer finds a collider gives a null box and is skipped here as well.
        if (!box || c->is_trigger) continue;
        btTransform t;
        glm::vec3 half;
        collider_frame(*box, fpos, frot, t, half);
        shape->addChildShape(t, new btBoxShape(bt(half)));
        b.solids.push_back(c);
    }
    b.kinematic = rb.is_kinematic();
    // Bullet takes zero mass as immovable, which a kinematic body must be. For a dynamic body with
    // solid boxes the clamp keeps the mass above that: a mass of 0 becomes 0.001, so the body
    // still moves.
    btScalar mass = b.kinematic || b.solids.empty() ? 0.0f : std::clamp(rb.mass, 0.001f, 1.0e7f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // Parts that swing on a body of their own making (a trailer) collide with it but do not
        // make it harder to turn.
        btCompoundShape turning(false);
        // The temporary compound only borrows the child shapes, since a compound does not own its
        // children. When every box swings freely it stays empty, and the full shape gives the
        // inertia instead.
        for (int i = 0; i < shape->getNumChildShapes(); ++i)
            if (!b.solids[static_cast<std::size_t>(i)]->swings_freely)
                turning.addChildShape(shape->getChildTransform(i), shape->getChildShape(i));
        (turning.getNumChildShapes() > 0 ? turning : *shape).calculateLocalInertia(mass, inertia);
    }
    // The body gets the new shape before the old one goes, so it never points at freed memory. The
    // old boxes are deleted by hand because their compound would not do it.
    b.body->setCollisionShape(shape.get());
    for (int i = 0; b.shape && i < b.shape->getNumChildShapes(); ++i) delete b.shape->getChildShape(i);
    b.shape = std::move(shape);
    b.body->setMassProps(mass, inertia);
    b.body->setWorldTransform(frame);
    b.motion->setWorldTransform(frame);
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setDamping(0, 0);  // drag is ours, see push_bodies
    if (b.kinematic) {
        b.body->setLinearVelocity({0, 0, 0});
        b.body->setAngularVelocity({0, 0, 0});
    }
    if (b.kinematic || b.keep_awake) {
        // Forced, because Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION
        // once it is set.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.body->getActivationState() == DISABLE_DEACTIVATION) {
        b.body->forceActivationState(ACTIVE_TAG);
    }
    b.body->updateInertiaTensor();
    // A body without solid boxes stays out of the world, so push_bodies and pull_bodies pass it
    // by.
    if (!b.solids.empty() && placeable(frame)) {
        world.addRigidBody(b.body.get(), kGroupBody, kGroupAll);
        world.objects_changed();
        b.in_world = true;
    }
    // Adding a body gives it the world's gravity; a body without gravity keeps none.
    b.body->setGravity(rb.use_gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    // Records the present pose as already known, so the next push_bodies does not take it for a
    // move by game code.
    b.written_pos = rb.game_object().world_position();
    b.written_rot = rb.game_object().world_rotation();
    b.body->activate(true);
}

// Follows boxes that moved relative to their body without a full rebuild: a cheap test picks the
// candidates, and only then are the frames worked out. Mass and inertia stay as they were.
void PhysicsWorld::Impl::refresh_children(Body& b) {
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
        // The squared length of 1e-8 allows a shift of 0.0001 units. The dot product is taken
        // absolute because a quaternion and its negative are the same rotation.
        bool same = (old.getOrigin() - t.getOrigin()).length2() < 1e-8f &&
                    std::abs(old.getRotation().dot(t.getRotation())) > 1.0f - 1e-7f;
        if (same) continue;
        // The false puts off the bounds update, which is done once below for all moved boxes.
        b.shape->updateChildTransform(i, t, false);
        moved = true;
    }
    if (moved) {
        b.shape->recalculateLocalAabb();
        world.updateSingleAabb(b.body.get());
    }
}

// Needs the bodies in place first: a vehicle joins the world only when its chassis body is there,
// and waits otherwise.
void PhysicsWorld::Impl::sync_vehicles() {
    for (auto& [id, v] : vehicles) {
        auto it = bodies.find(v.body_id);
        Body* b = it == bodies.end() ? nullptr : &it->second;
        if (!v.in_world && b && b->in_world) {
            world.addAction(v.vehicle.get());
            v.in_world = true;
        }
    }
}

// Carries game state into Bullet before the step. Bodies out of the world are skipped whole, so
// the forces gathered for them are kept.
void PhysicsWorld::Impl::push_bodies(float dt) {
    for (auto& [id, b] : bodies) {
        if (!b.in_world) continue;
        Rigidbody& rb = *b.rb;
        GameObject& o = rb.game_object();
        glm::vec3 pos = o.world_position();
        glm::quat rot = o.world_rotation();
        if (b.kinematic) {
            btTransform t;
            body_frame(rb, t);
            // Bullet reads a kinematic body's place from its motion state while stepping and
            // derives its velocity from the move.
            b.motion->setWorldTransform(t);
        } else {
            // Moved by game code since the last step: take the new place.
            if (pos != b.written_pos || rot != b.written_rot) {
                btTransform t;
                body_frame(rb, t);
                b.body->setWorldTransform(t);
                b.motion->setWorldTransform(t);
                b.body->activate(true);
            }
            // The game's drag: each step the velocity loses drag * dt of itself.
            float keep = std::max(0.0f, 1.0f - rb.drag * dt);
            // With dt 0.02, a drag of 0.5 keeps 0.99 of the velocity. A drag of 60 would give -0.2
            // and turn the body round, so the factor stops at zero.
            float keep_spin = std::max(0.0f, 1.0f - rb.angular_drag * dt);
            b.body->setLinearVelocity(b.body->getLinearVelocity() * keep);
            b.body->setAngularVelocity(b.body->getAngularVelocity() * keep_spin);
            if (b.force != glm::vec3(0.0f)) b.body->applyCentralForce(bt(b.force));
            if (b.torque != glm::vec3(0.0f)) b.body->applyTorque(bt(b.torque));
        }
        // Cleared for kinematic bodies too, or a force added meanwhile would strike once they turn
        // dynamic.
        b.force = b.torque = glm::vec3(0.0f);
    }
}

void PhysicsWorld::Impl::pull_bodies() {
    for (auto& [id, b] : bodies) {
        if (!b.in_world || b.kinematic) continue;
        GameObject& o = b.rb->game_object();
        const btTransform& t = b.body->getWorldTransform();
        glm::quat rot = gl(t.getRotation());
        // Bullet's origin is the centre of mass, the object's is not. With a centre of mass at y
        // -0.5, no rotation and a body origin at y 2, the object stands at y 2.5.
        glm::vec3 pos = gl(t.getOrigin()) - rot * b.rb->center_of_mass;
        if (GameObject* p = o.parent()) {
            // Turns the world rotation into one relative to the parent; normalizing keeps rounding
            // errors from building up step after step.
            o.transform().rotation = glm::normalize(glm::inverse(p->world_rotation()) * rot);
            o.set_world_position(pos);
        } else {
            o.transform().rotation = rot;
            o.transform().position = pos;
        }
        // Read back from the object, not copied from pos and rot: going through a parent can round
        // the values, and the exact comparison in push_bodies would then see a move each step.
        b.written_pos = o.world_position();
        b.written_rot = o.world_rotation();
    }
}

}  // namespace tg
