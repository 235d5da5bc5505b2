// Which body carries which collider. A collider belongs to the nearest enabled body on its object
// or above it; that is found when the collider, or a body around it, comes or goes, and only the
// bodies whose pieces changed are built again. Everything is walked in creation order (instance
// ids), so the same inputs give the same run.
#include "platform/physics_impl.h"

namespace tg {

void PhysicsWorld::Impl::claim_subtree_colliders(const Body& b) {
    std::vector<Collider*> found;
    b.rb->game_object().get_components_in_children(found);
    for (Collider* c : found)
        if (colliders.count(c->instance_id())) unplaced.insert(c->instance_id());
}

void PhysicsWorld::Impl::find_owner(std::uint64_t collider_id) {
    Collider* c = collider_by_id(collider_id);
    if (!c) return;
    Rigidbody* rb = c->attached_rigidbody();
    std::uint64_t now = rb && bodies.count(rb->instance_id()) ? rb->instance_id() : 0;
    auto it = owner.find(collider_id);
    std::uint64_t was = it == owner.end() ? 0 : it->second;
    if (now == was) return;
    if (auto old = bodies.find(was); was && old != bodies.end()) old->second.members.erase(collider_id);
    if (now) {
        bodies.at(now).members.insert(collider_id);
        owner[collider_id] = now;
    } else {
        owner.erase(collider_id);
    }
}

void PhysicsWorld::Impl::sort_loose(std::uint64_t collider_id) {
    Collider* c = collider_by_id(collider_id);
    if (!c) return;
    bool is_loose = c->is_trigger || !owner.count(collider_id);
    auto it = loose.find(collider_id);
    if (is_loose && it == loose.end()) {
        Loose l;
        l.collider = c;
        l.box = dynamic_cast<BoxCollider*>(c);
        l.object = std::make_unique<btCollisionObject>();
        l.object->setUserPointer(static_cast<Object*>(c));
        l.object->setUserIndex(kLooseObject);
        loose.emplace(collider_id, std::move(l));
        loose_changed = true;
    } else if (!is_loose && it != loose.end()) {
        remove_loose(it->second);
        leave_ancestry(it->second);
        loose.erase(it);
        loose_changed = true;
    }
}

void PhysicsWorld::Impl::keep_hierarchy_apart(Body& b) {
    // Parts of one hierarchy (a truck and its trailer) never push each other.
    const GameObject* mine = &b.rb->game_object();
    for (auto& [id, other] : bodies) {
        if (&other == &b) continue;
        const GameObject* theirs = &other.rb->game_object();
        if (!same_or_ancestor(mine, theirs) && !same_or_ancestor(theirs, mine)) continue;
        if (b.body->checkCollideWith(other.body.get())) b.body->setIgnoreCollisionCheck(other.body.get(), true);
        if (other.body->checkCollideWith(b.body.get())) other.body->setIgnoreCollisionCheck(b.body.get(), true);
    }
}

void PhysicsWorld::Impl::forget_collider(std::uint64_t collider_id) {
    unplaced.erase(collider_id);
    if (auto it = loose.find(collider_id); it != loose.end()) {
        remove_loose(it->second);
        leave_ancestry(it->second);
        loose.erase(it);
        loose_changed = true;
    }
    if (auto it = owner.find(collider_id); it != owner.end()) {
        bodies.at(it->second).members.erase(collider_id);
        owner.erase(it);
    }
    colliders.erase(collider_id);
    topology_changed = true;
}

void PhysicsWorld::Impl::forget_body(std::uint64_t body_id) {
    auto it = bodies.find(body_id);
    if (it == bodies.end()) return;
    Body& gone = it->second;
    remove_body_from_world(gone);
    // Its vehicles go with it; their owners add them again on the body's return.
    std::erase_if(vehicles, [&](const auto& kv) { return kv.second.body_id == body_id; });
    for (auto& [id, b] : bodies)
        if (&b != &gone) b.body->setIgnoreCollisionCheck(gone.body.get(), false);
    // What it carried goes to a body above it, or to the static world.
    for (std::uint64_t c : gone.members) {
        owner.erase(c);
        unplaced.insert(c);
    }
    for (int i = 0; i < gone.shape->getNumChildShapes(); ++i) delete gone.shape->getChildShape(i);
    bodies.erase(it);
    topology_changed = true;
}

void PhysicsWorld::Impl::update_topology() {
    if (!topology_changed) return;
    topology_changed = false;
    std::vector<std::uint64_t> arrived = std::move(new_bodies);
    new_bodies.clear();
    for (std::uint64_t id : arrived)
        if (auto it = bodies.find(id); it != bodies.end()) claim_subtree_colliders(it->second);
    for (std::uint64_t id : unplaced) find_owner(id);
    // Every body is put into Bullet again, in creation order. Taking a body out and back drops its
    // contacts and puts it last in the solver's order; doing that to all of them at each change, as
    // the world always did, keeps every run what it was. What a body carries is known here, so
    // this costs a few microseconds a body.
    for (auto& [id, b] : bodies) rebuild_body(b);
    // A body's collider that turned trigger (or back) moves between its shape and an object of
    // its own, as do the colliders that came or changed body; in creation order, as ever.
    std::set<std::uint64_t> to_sort = std::move(unplaced);
    for (auto& [id, b] : bodies) to_sort.insert(b.members.begin(), b.members.end());
    for (std::uint64_t id : to_sort) sort_loose(id);
    for (std::uint64_t id : arrived)
        if (auto it = bodies.find(id); it != bodies.end()) keep_hierarchy_apart(it->second);
    unplaced.clear();
}

}  // namespace tg
