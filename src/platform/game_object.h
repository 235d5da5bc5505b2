#pragma once
// Scene objects: a name, a tag, an active flag, a transform, components and ordered children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/frame_hooks.h"
#include "platform/object.h"

namespace tg {

class Component;
class Engine;
class Scene;

// Where an object sits relative to its parent.
struct Transform {
    glm::vec3 position{0.0f};  // local, relative to the parent
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// A named, tagged object of a scene that owns its components and its children.
class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t);
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    bool active_self() const { return active_self_; }
    // Kept up to date as objects are activated and re-parented, so the check costs one read.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activation runs awake/on_enable (or on_disable, and stops routines) on the objects whose
    // active-in-hierarchy state changed, depth-first, parent before children.
    void set_active(bool on);

    // The world placement is kept from one read to the next and made again only after this object's
    // or an ancestor's local transform changed. Taking the mutable transform counts as a change, so
    // write through a fresh call: a reference held across a world read of this object (or of one
    // below it) and written afterwards leaves that read's placement in place.
    Transform& transform() {
        mark_world_dirty();
        return transform_;
    }
    const Transform& transform() const { return transform_; }
    glm::mat4 world_matrix() const {
        refresh_world();
        return world_matrix_;
    }
    glm::vec3 world_position() const {
        refresh_world();
        return glm::vec3(world_matrix_[3]);
    }
    glm::quat world_rotation() const {
        refresh_world();
        return world_rotation_;
    }
    void set_world_position(glm::vec3 p);

    GameObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject& add_child(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> detach_child(GameObject* child);
    // "A/B/C" below this object.
    GameObject* find(std::string_view path) const;
    // "Root/A/B" from the scene's root.
    std::string path() const;

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = make_component<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* get_component_in_children() const;  // includes this object, active or not
    template <class T>
    void get_components_in_children(std::vector<T*>& out) const;
    Component* get_component_by_type(std::string_view type_name) const;

    // Where the object lives. An object is live once its scene is active in an engine.
    Engine* engine() const { return engine_; }
    bool live() const { return engine_ != nullptr && live_; }
    bool persistent() const { return persistent_; }
    // Destroy was called; the object goes at the end of the frame.
    bool destroy_requested() const { return destroy_requested_; }

private:
    friend class Engine;
    friend class Scene;
    // Joins `engine` with everything below; its lookups hear of it.
    void set_live(Engine* engine);
    void set_live_recursive(Engine* engine);
    void activate_pass();    // awake/on_enable on newly active parts
    void deactivate_pass();  // on_disable on newly inactive parts
    void update_hierarchy_flag(bool parent_active);
    // A dirty object's descendants are all dirty too (an object is made clean only after its
    // parent), so marking stops at the first one already dirty.
    void mark_world_dirty();
    void refresh_world() const {
        if (world_dirty_) make_world();
    }
    void make_world() const;

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    Transform transform_;
    mutable glm::mat4 world_matrix_{1.0f};
    mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool world_dirty_ = true;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Engine* engine_ = nullptr;
    bool live_ = false;
    bool persistent_ = false;
    bool destroy_requested_ = false;
};

template <class T>
T* GameObject::get_component_in_children() const {
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->get_component_in_children<T>()) return t;
    return nullptr;
}

template <class T>
void GameObject::get_components_in_children(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->get_components_in_children(out);
}

}  // namespace tg
