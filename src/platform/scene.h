#pragma once
// A loaded scene: its root objects and its look (ambient light, fog).
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/game_object.h"

namespace tg {

// The look of a scene's world: ambient light, sky colour and fog.
struct Environment {
    glm::vec4 ambient{0.4f, 0.4f, 0.45f, 1.0f};
    glm::vec4 clear_color{0.55f, 0.75f, 0.95f, 1.0f};
    bool fog = false;
    glm::vec4 fog_color{0.7f, 0.8f, 0.9f, 1.0f};
    float fog_start = 50.0f;
    float fog_end = 300.0f;
};

// A loaded scene: its root objects and its environment.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    std::vector<std::unique_ptr<GameObject>>& roots() { return roots_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject& add_root(std::unique_ptr<GameObject> o) {
        roots_.push_back(std::move(o));
        return *roots_.back();
    }
    // "Root/Child/..." from one of the roots.
    GameObject* find(std::string_view path) const;
    Environment environment;

private:
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Builds scenes and resources by name; the engine stays free of file formats.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual std::unique_ptr<Scene> build_scene(const std::string& name) = 0;
    virtual std::unique_ptr<GameObject> build_resource(const std::string& name) = 0;
    virtual const std::vector<std::string>& build_order() const = 0;
};

}  // namespace tg
