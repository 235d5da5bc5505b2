// The contacts of a step: read from Bullet's manifolds, compared with the last step's, and told to
// the components of both sides after the step.
#include "platform/physics_impl.h"

namespace tg {

// Turns the contact points Bullet leaves after a step into hook calls on game components, in two
// stages. contact_events reduces the points to pairs of collider ids, compares them with
// trigger_pairs and solid_pairs, then replaces those sets, so a second call for the same step
// would report fresh enters as stays. Its result holds handles, not pointers, because deliver runs
// hooks one after another and an earlier one may destroy a collider that a later entry names.
Rigidbody* PhysicsWorld::Impl::owner_body(const Collider& c) const {
    auto it = owner.find(c.instance_id());
    if (it == owner.end()) return nullptr;
    auto b = bodies.find(it->second);
    return b == bodies.end() ? nullptr : b->second.rb;
}

std::vector<PhysicsWorld::Impl::Due> PhysicsWorld::Impl::contact_events() {
    std::set<Pair> triggers, solids;
    std::map<Pair, Collision> solid_info;  // seen from the lower id's side
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < man->getNumContacts(); ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            // A manifold also keeps points that are close but still apart, with a positive
            // distance; these are not yet a touch.
            if (pt.getDistance() > 0.0f) continue;
            Collider* a = collider_of(man->getBody0(), pt.m_index0);
            Collider* b = collider_of(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            Rigidbody* ra = owner_body(*a);
            Rigidbody* rb = owner_body(*b);
            // Two pieces carried by one body do not meet each other.
            if (ra && ra == rb) continue;
            if (a->is_trigger && b->is_trigger) continue;
            if (!ra && !rb) continue;  // the static world does not meet itself
            bool swap = a->instance_id() > b->instance_id();
            // Bullet may list the two bodies in either order. Ids 9 and 4 give the key {4, 9} both
            // ways, so the pair can be found again next step.
            Pair key = swap ? Pair{b->instance_id(), a->instance_id()} : Pair{a->instance_id(), b->instance_id()};
            if (a->is_trigger || b->is_trigger) {
                triggers.insert(key);
                continue;
            }
            // A solid contact needs a body that is not kinematic on at least one side. Trigger
            // pairs were stored above, so a kinematic body still sets off triggers.
            bool moving = (ra && !ra->is_kinematic()) || (rb && !rb->is_kinematic());
            // The first touching point of a pair supplies its point and normal; later ones are
            // ignored.
            if (!moving || solid_info.count(key)) continue;
            solids.insert(key);
            Collision c;
            // Either way this is the point on the surface of the collider with the higher id.
            c.point = gl(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            // The manifold's normal points from body 1 to body 0.
            glm::vec3 normal = gl(pt.m_normalWorldOnB);
            // Flipped when the lower id is body 1, so that the stored normal ends up pointing
            // towards the lower id.
            c.normal = swap ? -normal : normal;
            solid_info[key] = c;
        }
    }

    std::vector<std::pair<Due::Kind, Pair>> events;
    for (auto& p : triggers) events.emplace_back(trigger_pairs.count(p) ? Due::Stay : Due::Enter, p);
    // A pair with a collider that is no longer registered is dropped without an exit.
    for (auto& p : trigger_pairs)
        if (!triggers.count(p) && collider_by_id(p.first) && collider_by_id(p.second)) events.emplace_back(Due::Exit, p);
    // Solid pairs have neither stay nor exit, but one that parts for a step and touches again
    // counts as a new enter.
    for (auto& p : solids)
        if (!solid_pairs.count(p)) events.emplace_back(Due::CollisionEnter, p);
    // Only now, since the loops above compare against the old sets.
    trigger_pairs = std::move(triggers);
    solid_pairs = std::move(solids);

    std::vector<Due> due;
    for (auto& [kind, pair] : events) {
        Collider* a = collider_by_id(pair.first);
        Collider* b = collider_by_id(pair.second);
        if (!a || !b) continue;
        due.push_back({kind, Handle<Collider>(a), Handle<Collider>(b),
                       kind == Due::CollisionEnter ? solid_info[pair] : Collision{}});
    }
    return due;
}

namespace {

// Runs `fn` on the enabled components of a collider's object and of its body's object.
void tell(Collider& self, const std::function<void(Component&)>& fn) {
    // The second slot stays null when the collider sits on its body's own object, so those
    // components are not told twice.
    GameObject* objs[2] = {&self.game_object(), nullptr};
    if (Rigidbody* rb = self.attached_rigidbody(); rb && &rb->game_object() != objs[0]) objs[1] = &rb->game_object();
    for (GameObject* o : objs) {
        if (!o) continue;
        // A hook may add or remove components, so the list is copied as handles first and each one
        // is checked again just before its call.
        std::vector<Handle<Component>> comps;
        for (auto& c : o->components()) comps.emplace_back(c.get());
        for (auto& h : comps)
            if (Component* c = h.get(); c && c->is_active_and_enabled()) fn(*c);
    }
}

glm::vec3 velocity_of(Collider* c) {
    Rigidbody* rb = c->attached_rigidbody();
    return rb ? rb->velocity() : glm::vec3(0.0f);
}

}  // namespace

void PhysicsWorld::Impl::deliver(std::vector<Due>& due) {
    Engine& e = *engine;
    for (Due& d : due) {
        // Plain references: the hooks' lambdas capture them.
        Handle<Collider>& ha = d.a;
        Handle<Collider>& hb = d.b;
        const Collision& info = d.info;
        Collider* a = ha.get();
        Collider* b = hb.get();
        // Checked per event, so a collider disabled by an earlier hook gets nothing more, not even
        // its exit.
        if (!a || !b || !a->is_active_and_enabled() || !b->is_active_and_enabled()) continue;
        switch (d.kind) {
            case Due::Enter:
                tell(*a, [&](Component& c) { e.run_hook(c, "on_trigger_enter", [&] { c.on_trigger_enter(*hb); }); });
                tell(*b, [&](Component& c) { e.run_hook(c, "on_trigger_enter", [&] { c.on_trigger_enter(*ha); }); });
                break;
            case Due::Stay:
                tell(*a, [&](Component& c) { e.run_hook(c, "on_trigger_stay", [&] { c.on_trigger_stay(*hb); }); });
                tell(*b, [&](Component& c) { e.run_hook(c, "on_trigger_stay", [&] { c.on_trigger_stay(*ha); }); });
                break;
            case Due::Exit:
                tell(*a, [&](Component& c) { e.run_hook(c, "on_trigger_exit", [&] { c.on_trigger_exit(*hb); }); });
                tell(*b, [&](Component& c) { e.run_hook(c, "on_trigger_exit", [&] { c.on_trigger_exit(*ha); }); });
                break;
            case Due::CollisionEnter: {
                // Both velocities are read, and both views built, before any hook runs, so a hook
                // that changes a velocity does not alter what the other side sees. With va (3, 0,
                // 0) and vb zero, a is given (-3, 0, 0) and b (3, 0, 0).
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
                tell(*a, [&](Component& c) { e.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_a); }); });
                // The hooks on a's side may have destroyed b, so its handle is asked again.
                if (hb) tell(*hb, [&](Component& c) { e.run_hook(c, "on_collision_enter", [&] { c.on_collision_enter(for_b); }); });
                break;
            }
        }
    }
}

}  // namespace tg
