/*
 * Keeps a tree of scene objects consistent while callers switch, move and extend it. A change of
 * active state or parent is first written into the flags of the subtree, and then the passes run
 * the component hooks, parent before children, if the object is live. Hooks may change the tree
 * again, so the passes walk by index and test the active flag again after them. World placement is
 * lazy: a change marks the subtree dirty, and the next read rebuilds it from the topmost dirty
 * ancestor down.
 */
#include "platform/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/component.h"
#include "platform/engine.h"

namespace tg {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

void GameObject::set_tag(std::string t) {
    // Told twice, once with the old tag still in place and once with the new one, because lookups
    // for both names change: going from "Untagged" to "Enemy" affects the two lists.
    if (live()) engine_->tag_changed(tag_);
    tag_ = std::move(t);
    if (live()) engine_->tag_changed(tag_);
}

GameObject::~GameObject() {
    // Children first, then our components, so no component outlives the object it reads.
    children_.clear();
    components_.clear();
}

void GameObject::update_hierarchy_flag(bool parent_active) {
    bool now = parent_active && active_self_;
    // A child's flag depends on this flag and its own switch alone, so if this one stays the same
    // nothing below can differ and the walk stops.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    for (auto& ch : children_) ch->update_hierarchy_flag(now);
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    bool parent_active = !parent_ || parent_->active_in_hierarchy_;
    active_self_ = on;
    // The whole subtree's flags are settled before a hook runs, so a hook that asks about any
    // object below reads the new state. Under an inactive parent the flag stays false and no hooks
    // run.
    update_hierarchy_flag(parent_active);
    if (on) {
        if (parent_active && live()) activate_pass();
    } else {
        bool was_active = parent_active;
        if (was_active && live()) {
            deactivate_pass();
            engine_->stop_routines_of_inactive();
        }
    }
}

void GameObject::activate_pass() {
    // A sibling's awake may have deactivated an ancestor meanwhile.
    if (!active_self_ || destroy_requested_ || !active_in_hierarchy()) return;
    Engine& e = *engine_;
    // By index, because a hook may attach a component and make the vector reallocate. The pointer
    // taken from the slot stays good, since the component itself does not move.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
            // Set before the hook, so an awake that switches this object off and on again does not
            // get awake a second time.
            c->awoken_ = true;
            e.on_component_live(*c);
            e.run_hook(*c, "awake", [c] { c->awake(); });
        }
        // awake may have deactivated us
        if (!active_in_hierarchy()) return;
        // enable_called_ pairs the hooks: on_enable runs if it is clear, and deactivate_pass runs
        // on_disable where it is set.
        if (c->enabled_ && !c->enable_called_) {
            c->enable_called_ = true;
            e.on_component_enabled(*c);
            e.run_hook(*c, "on_enable", [c] { c->on_enable(); });
        }
        if (!active_in_hierarchy()) return;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->activate_pass();
}

void GameObject::deactivate_pass() {
    Engine& e = *engine_;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enable_called_) {
            c->enable_called_ = false;
            e.run_hook(*c, "on_disable", [c] { c->on_disable(); });
        }
    }
    // A child with its own switch off was inactive already, so its branch has nothing newly
    // disabled.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_self_) children_[i]->deactivate_pass();
}

void GameObject::set_live(Engine* engine) {
    set_live_recursive(engine);
    if (engine) engine->subtree_changed(*this);
}

void GameObject::set_live_recursive(Engine* engine) {
    engine_ = engine;
    live_ = engine != nullptr;
    for (auto& ch : children_) ch->set_live_recursive(engine);
}

GameObject& GameObject::add_child(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    child->mark_world_dirty();
    child->update_hierarchy_flag(active_in_hierarchy_);
    // The object stays where it is when its owning pointer moves into the list, so this reference
    // outlives the move.
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    ref.set_live(live() ? engine_ : nullptr);
    if (live() && ref.active_in_hierarchy()) ref.activate_pass();
    return ref;
}

std::unique_ptr<GameObject> GameObject::detach_child(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            auto out = std::move(*it);
            children_.erase(it);
            out->parent_ = nullptr;
            out->mark_world_dirty();
            if (live()) engine_->subtree_changed(*out);
            // A detached object counts as a root, so its own switch alone decides the flag. No
            // hooks run here.
            out->update_hierarchy_flag(true);
            return out;
        }
    }
    return nullptr;
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (live()) engine_->component_changed(ref);
    if (live() && active_in_hierarchy()) {
        ref.awoken_ = true;
        engine_->on_component_live(ref);
        engine_->run_hook(ref, "awake", [&ref] { ref.awake(); });
        // Asked again because awake may have disabled the component or deactivated the object.
        if (ref.enabled_ && active_in_hierarchy()) {
            ref.enable_called_ = true;
            engine_->on_component_enabled(ref);
            engine_->run_hook(ref, "on_enable", [&ref] { ref.on_enable(); });
        }
    }
    return ref;
}

Component* GameObject::get_component_by_type(std::string_view type_name) const {
    for (auto& c : components_)
        if (type_name == c->type_name()) return c.get();
    return nullptr;
}

// Takes the first child of each name and never turns back: with two children "A", only the second
// holding "B", "A/B" gives null. An empty path gives this object.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::mark_world_dirty() {
    if (world_dirty_) return;
    world_dirty_ = true;
    for (auto& ch : children_) ch->mark_world_dirty();
}

void GameObject::make_world() const {
    // The same products in the same order as composing the chain from the root on every read.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), transform_.position) * glm::mat4_cast(transform_.rotation) *
                      glm::scale(glm::mat4(1.0f), transform_.scale);
    if (parent_) {
        parent_->refresh_world();
        world_matrix_ = parent_->world_matrix_ * local;
        // Rotation is composed separately from quaternions, because the matrix also carries scale.
        world_rotation_ = parent_->world_rotation_ * transform_.rotation;
    } else {
        world_matrix_ = local;
        world_rotation_ = transform_.rotation;
    }
    world_dirty_ = false;
}

void GameObject::set_world_position(glm::vec3 p) {
    mark_world_dirty();
    if (!parent_) {
        transform_.position = p;
        return;
    }
    // Brings the point into the parent's space. With the parent at x = 10, unrotated and scaled by
    // 2, world x = 14 becomes local x = 2.
    transform_.position = glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(p, 1.0f));
}

GameObject* Scene::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // The first root with the matching name decides the result, even if a later root of the same
    // name holds the rest of the path.
    for (auto& r : roots_)
        if (r->name() == head)
            return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

}  // namespace tg
