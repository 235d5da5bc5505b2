/*
 * Builds engines for tests in two ways: a full game session on the shipped assets, or a bare
 * engine fed with scene texts. For the bare engine, load() stores a text under its own name and
 * then asks the engine for that name. Both start from the same fixed clock time.
 */
#include "support/engine_fixture.h"

#include <nlohmann/json.hpp>

#include "scenes/game_components.h"
#include "session/session_config.h"

namespace tgtest {

tg::SessionConfig test_config(const std::filesystem::path& data_dir) {
    tg::SessionConfig c;
    c.data_dir = data_dir;
    c.assets_dir = tg::assets_dir();
    c.clock_start = tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0};
    return c;
}

// With an empty assets_dir only data_dir is kept from the given config; its other fields give way
// to those of test_config().
GameFixture::GameFixture(tg::SessionConfig config)
    : session(config.assets_dir.empty() ? test_config(config.data_dir) : config) {
    session.launch();
}

std::unique_ptr<tg::Scene> TextScenes::build_scene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) throw tg::SceneError("no test scene \"" + name + "\"");
    return tg::load_scene_text(it->second, name + ".json", registry_, {}, reader());
}

// The reader looks names up when called, so it also finds resources added later. It captures this
// and must not outlive the object.
tg::ResourceReader TextScenes::reader() const {
    return [this](const std::string& name) {
        auto it = resources_.find(name);
        if (it == resources_.end()) throw tg::SceneError("no test resource \"" + name + "\"");
        return tg::ResourceFile{it->second, "resources/" + name + ".json"};
    };
}

// An added text wins over a shipped file of the same name. The reader passed with it knows added
// resources only.
std::unique_ptr<tg::GameObject> TextScenes::build_resource(const std::string& name) {
    auto it = resources_.find(name);
    if (it != resources_.end())
        return tg::load_resource_text(it->second, "resources/" + name + ".json", registry_, reader());
    // The shipped resources (the advert network's screens among them) are there in every test.
    if (std::filesystem::exists(tg::assets_dir() / "resources" / (name + ".json")))
        return tg::SceneLibrary(tg::assets_dir(), registry_).build_resource(name);
    throw tg::SceneError("no test resource \"" + name + "\"");
}

EngineFixture::EngineFixture() {
    tg::register_game_components(registry);
    tg::register_reward_screens(reward_screens);
    engine = std::make_unique<tg::Engine>(tg::EngineServices{store, log, device, clock, input, scenes});
    engine->provide<tg::RewardRouting>(&reward_screens);
}

// Destroys the engine while the other members are still alive, whatever their order of
// declaration.
EngineFixture::~EngineFixture() { engine.reset(); }

tg::Engine& EngineFixture::load(const std::string& scene_text) {
    // The last flag lets scene texts contain comments; malformed JSON throws, as does a missing
    // name on the next line.
    auto j = nlohmann::json::parse(scene_text, nullptr, true, true);
    std::string name = j.at("name").get<std::string>();
    scenes.add(name, scene_text);
    engine->load_scene(name);
    return *engine;
}

bool EngineFixture::error_logged_containing(const std::string& part) const {
    for (auto& l : log.lines())
        if (l.level == tg::LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace tgtest
