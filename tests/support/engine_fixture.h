#pragma once
// Fixtures that build a fresh engine per test case.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/component_registry.h"
#include "platform/engine.h"
#include "scenes/scene_loader.h"
#include "services/reward_routing.h"
#include "session/game_session.h"

namespace tgtest {

// The real game on the real assets, with a memory-only store (or a data folder when given).
class GameFixture {
public:
    explicit GameFixture(tg::SessionConfig config = {});
    tg::GameSession session;
    tg::Engine& engine() { return session.engine(); }
    tg::SaveStore& store() { return session.store(); }
    tg::Log& log() { return session.log(); }
    double dt = 1.0 / 60.0;

    void frames(int n) {
        for (int i = 0; i < n; ++i) session.tick(dt);
    }
    // Runs frames until the game time reaches `t` (within half a frame).
    void run_until(double t) {
        while (engine().time().time + dt * 0.5 < t) session.tick(dt);
    }
};

tg::SessionConfig test_config(const std::filesystem::path& data_dir = {});

// Scenes given as texts, for engine tests that need a small scene of their own; resources not
// given are the shipped ones.
class TextScenes : public tg::SceneSource {
public:
    explicit TextScenes(const tg::ComponentRegistry& registry) : registry_(registry) {}
    void add(const std::string& name, std::string text) { scenes_[name] = std::move(text); }
    void add_resource(const std::string& name, std::string text) { resources_[name] = std::move(text); }
    std::unique_ptr<tg::Scene> build_scene(const std::string& name) override;
    std::unique_ptr<tg::GameObject> build_resource(const std::string& name) override;
    const std::vector<std::string>& build_order() const override { return order_; }
    // The resources added here, for files that place them.
    tg::ResourceReader reader() const;

private:
    const tg::ComponentRegistry& registry_;
    std::map<std::string, std::string> scenes_, resources_;
    std::vector<std::string> order_{"Splash", "MainMenu", "GamePlay", "GameOver"};
};

// A bare engine over text scenes, with every game component registered.
class EngineFixture {
public:
    EngineFixture();
    ~EngineFixture();
    tg::ComponentRegistry registry;
    tg::RewardScreens reward_screens;  // the game's, plus any a test adds
    TextScenes scenes{registry};
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0}};
    tg::Input input;
    std::unique_ptr<tg::Engine> engine;
    double dt = 0.01;

    // Loads a scene from text (the name inside the text) and makes it active.
    tg::Engine& load(const std::string& scene_text);
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(dt);
    }
    bool logged(const std::string& line) const { return log.contains(line); }
    bool error_logged_containing(const std::string& part) const;
};

}  // namespace tgtest
