// The loose objects of the physics world: the static world's boxes and the triggers, each an
// object of its own, placed from its transform when that changed.
#include "platform/physics_impl.h"

namespace tg {

namespace {

// Bullet's broadphase keeps a proxy that no refresh touched for two steps in a second tree of
// still objects, which changes the order it finds pairs in. The loose objects were refreshed every
// step, so they never went there; a parked one is taken off the broadphase's stage lists instead,
// which keeps it where it was without the refresh. Same links as the broadphase's own lists.
void unlink(btDbvtProxy* p, btDbvtProxy*& list) {
    if (p->links[0]) p->links[0]->links[1] = p->links[1];
    else list = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
    p->links[0] = p->links[1] = nullptr;
}

void link(btDbvtProxy* p, btDbvtProxy*& list) {
    p->links[0] = nullptr;
    p->links[1] = list;
    if (list) list->links[0] = p;
    list = p;
}

void park(btDbvtBroadphase& bp, btCollisionObject& o) {
    auto* p = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    if (!p || o.getUserIndex3() == kParked) return;
    unlink(p, bp.m_stageRoots[p->stage]);
    o.setUserIndex3(kParked);
}

void unpark(btDbvtBroadphase& bp, btCollisionObject& o) {
    if (o.getUserIndex3() != kParked) return;
    auto* p = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    if (p) link(p, bp.m_stageRoots[p->stage]);
    o.setUserIndex3(-1);
}

}  // namespace

void PhysicsWorld::Impl::remove_loose(Loose& l) {
    if (l.in_world) {
        unpark(broadphase, *l.object);
        world.removeCollisionObject(l.object.get());
    }
    l.in_world = false;
}

void PhysicsWorld::Impl::add_loose_to_world(Loose& l, int group) {
    int mask = group == kGroupStatic ? (kGroupBody | kGroupTrigger)
                                     : (l.collider->attached_rigidbody() ? kGroupAll : kGroupBody | kGroupTrigger);
    l.object->setCollisionFlags(l.collider->is_trigger
                                    ? btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT
                                    : btCollisionObject::CF_STATIC_OBJECT);
    if (l.collider->is_trigger) l.object->setActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(l.object.get(), group, mask);
    l.in_world = true;
    l.group = group;
    park(broadphase, *l.object);
}

void PhysicsWorld::Impl::refresh_loose_bounds(Loose& l) {
    unpark(broadphase, *l.object);
    world.updateSingleAabb(l.object.get());
    park(broadphase, *l.object);
}

void PhysicsWorld::Impl::place_loose(Loose& l) {
    BoxCollider* box = l.box;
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
        remove_loose(l);
    }
    l.object->setWorldTransform(t);
    int group = l.collider->is_trigger ? kGroupTrigger : kGroupStatic;
    if (l.in_world && group != l.group) remove_loose(l);
    if (!l.in_world) add_loose_to_world(l, group);
    else refresh_loose_bounds(l);
}

void PhysicsWorld::Impl::place_colliders() {
    for (auto& [id, b] : bodies) refresh_children(b);
    if (loose_changed) {
        loose_in_order.clear();
        for (auto& [id, l] : loose) loose_in_order.push_back(&l);
        loose_changed = false;
    }
    for (Loose* l : loose_in_order) place_loose(*l);
}

}  // namespace tg
