#pragma once
// A test's own copy of the shipped menu scene file: spoil a value, then load it as the game would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "session/session_config.h"
#include "support/engine_fixture.h"

namespace tgtest {

class MenuSceneFile : public ::testing::Test {
public:
    GameFixture game;
    nlohmann::json scene;

    // Reads assets/scenes/MainMenu.json afresh into `scene`.
    void read_scene() {
        std::ifstream in(tg::assets_dir() / "scenes" / "MainMenu.json");
        std::stringstream ss;
        ss << in.rdbuf();
        scene = nlohmann::json::parse(ss.str(), nullptr, true, true);
    }
    // The load's error, or empty when `scene` loads.
    std::string load_error() {
        try {
            auto& lib = game.session.scenes();
            tg::load_scene_text(scene.dump(), "MainMenu.json", game.session.registry(), {},
                                [&lib](const std::string& name) { return lib.read_resource(name); });
        } catch (const tg::SceneError& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace tgtest
