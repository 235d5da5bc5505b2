#pragma once
// Builds scenes and resource fragments from their JSON files. A bad file is reported with the
// file, the object path and the field, and nothing of it is kept.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "platform/scene.h"

namespace tg {

// A scene or resource file that cannot be loaded, with where and why.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Code that adds generated content to a scene after its file is loaded (the city blocks).
using SceneBuilder = std::function<void(Scene&)>;

// A resource fragment's text and the file name its errors show.
struct ResourceFile {
    std::string text;
    std::string origin;
};
// Finds the resource a file places by name (`{"resource": "DayCell", ...}`); throws SceneError when there is none.
using ResourceReader = std::function<ResourceFile(const std::string& name)>;

// Parses one scene text. `origin` names the file in errors.
std::unique_ptr<Scene> load_scene_text(const std::string& text, const std::string& origin,
                                       const ComponentRegistry& registry,
                                       const std::map<std::string, SceneBuilder>& builders = {},
                                       const ResourceReader& resources = {});
// Parses one resource fragment: a single object with its children. An object that names a builder
// (`"builder": "City"`) gets what the builder makes as its children.
std::unique_ptr<GameObject> load_resource_text(const std::string& text, const std::string& origin,
                                               const ComponentRegistry& registry,
                                               const ResourceReader& resources = {},
                                               const std::map<std::string, SceneBuilder>& builders = {});

// The scene catalogue on disk: assets/scenes/NAME.json and assets/resources/NAME.json.
class SceneLibrary : public SceneSource {
public:
    SceneLibrary(std::filesystem::path assets_dir, const ComponentRegistry& registry);
    ~SceneLibrary() override;
    std::unique_ptr<Scene> build_scene(const std::string& name) override;
    // A resource file is read and parsed at its first build and kept, so the copies made later
    // (traffic, trucks, screens) do not read the disk again; a file that cannot be read or parsed
    // is not kept, and fails the same way at every build.
    std::unique_ptr<GameObject> build_resource(const std::string& name) override;
    const std::vector<std::string>& build_order() const override { return build_order_; }
    void add_builder(const std::string& name, SceneBuilder b) { builders_[name] = std::move(b); }
    // Which file serves a scene name: by default the file of that name. A build variant may serve a
    // scene from a file of its own, which then plays under the asked name, so every load by name
    // keeps working. The chooser is asked at each build, so a variant changed at run time counts.
    using FileChooser = std::function<std::string(const std::string& scene)>;
    void set_file_chooser(FileChooser chooser) { file_for_ = std::move(chooser); }
    const std::filesystem::path& assets_dir() const { return assets_; }
    // assets/resources/NAME.json, for the files that place resources.
    ResourceFile read_resource(const std::string& name) const;

private:
    std::filesystem::path assets_;
    const ComponentRegistry& registry_;
    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::string> build_order_;
    FileChooser file_for_;
    struct ParsedResources;
    std::unique_ptr<ParsedResources> parsed_;
};

// The scenes of the game in build order.
const std::vector<std::string>& game_build_order();

}  // namespace tg
