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
        world.objects_changed();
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
    world.objects_changed();
}

void PhysicsWorld::Impl::refresh_loose_bounds(Loose& l) {
    unpark(broadphase, *l.object);
    world.updateSingleAabb(l.object.get());
    park(broadphase, *l.object);
}

void PhysicsWorld::Impl::leave_ancestry(Loose& l) {
    Ancestry* a = l.placed.ancestry;
    if (!a) return;
    l.placed.ancestry = nullptr;
    if (--a->users == 0) ancestries.erase(l.placed.parent_id);
}

bool PhysicsWorld::Impl::loose_unchanged(Loose& l) {
    LoosePlacement& p = l.placed;
    const BoxCollider& c = *l.box;
    const GameObject& o = c.game_object();
    bool same = p.valid && p.size == c.size && p.center == c.center && p.trigger == c.is_trigger &&
                same_transform(p.own, o.transform());
    p.own = o.transform();
    p.size = c.size;
    p.center = c.center;
    p.trigger = c.is_trigger;
    p.valid = true;
    const GameObject* parent = o.parent();
    std::uint64_t parent_id = parent ? parent->instance_id() : 0;
    if (parent_id != p.parent_id || (parent && !p.ancestry)) {
        leave_ancestry(l);
        p.parent_id = parent_id;
        if (parent) {
            p.ancestry = &ancestries[parent_id];
            ++p.ancestry->users;
        }
        same = false;
    }
    if (!p.ancestry) return same;
    Ancestry& a = *p.ancestry;
    if (a.looked != steps) {
        // The first box of the group this step looks up the chain for all of them.
        a.looked = steps;
        a.moved = false;
        std::size_t i = 0;
        for (const GameObject* g = parent; g; g = g->parent(), ++i) {
            if (i >= a.chain.size()) {
                a.chain.push_back(g->transform());
                a.moved = true;
            } else if (!same_transform(a.chain[i], g->transform())) {
                a.chain[i] = g->transform();
                a.moved = true;
            }
        }
        if (a.chain.size() != i) {
            a.chain.resize(i);
            a.moved = true;
        }
    }
    return same && !a.moved;
}

void PhysicsWorld::Impl::place_loose(Loose& l) {
    BoxCollider* box = l.box;
    if (!box) return;
    // A box whose object and ancestors have not moved stays where it is (most of a city).
    if (loose_unchanged(l) && l.in_world) return;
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
    ++steps;
    for (Loose* l : loose_in_order) place_loose(*l);
}

}  // namespace tg
