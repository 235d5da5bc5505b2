/*
 * Boots a whole game session into the mission scene and works its UI for tests. The constructor
 * stores the chosen save values from the launch hook, launches, then ticks once so the mission is
 * set up. After that, helpers find objects by path, and a path that matches nothing throws.
 */
#include "drive/missions_world.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {

namespace {
tg::SessionConfig missions_config() {
    tg::SessionConfig c = test_config();
    c.variant = tg::GameVariant::Missions;
    c.first_scene = "GamePlay";
    return c;
}
}  // namespace

MissionsWorld::MissionsWorld(Setup s) : session(missions_config()) {
    // The hook captures `this` and fills `played`, a member declared after `session`; launching
    // from the constructor body means both are built before a clip can arrive.
    session.set_launch_hook([this, s](tg::Engine& e) {
        e.store().set_int(tg::keys::LevelIndex, s.mission);
        e.store().set_int(tg::keys::Vehicle, s.truck);
        e.store().set_int(tg::keys::LevelUnlocked, s.unlocked);
        e.audio().on_play = [this](const tg::PlayEvent& p) { played.push_back(p.clip); };
    });
    session.launch();
    if (scene() != "GamePlay" || !tg::GamePlayScript::instance) throw std::runtime_error("the missions drive did not load");
    frames(1);  // the first frame: start places the city and sets the mission up
}

tg::GameObject& MissionsWorld::obj(const std::string& path) {
    tg::GameObject* o = engine().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::string MissionsWorld::text(const std::string& path) { return obj(path).get_component<tg::Text>()->text; }

void MissionsWorld::click(const std::string& path) { obj(path).get_component<tg::Button>()->click(); }

void MissionsWorld::start_driving() {
    click("Canvas/StartEnginePanel/StartEngineBtn");
    run(tg::GamePlayScript::kStartEngineDelay + dt);
    // Dialog names count from one while LevelIndex counts from zero, so mission 0 confirms
    // ObjectiveDialog1.
    click("Canvas/ObjectiveDialog" + std::to_string(gs().LevelIndex + 1) + "/Card/OkBtn");
    frames(1);
}

bool MissionsWorld::run_until_scene(const std::string& name, double seconds) {
    double end = now() + seconds;
    while (scene() != name && now() < end) session.tick(dt);
    // Asking again after the loop accepts a scene that became active on the last tick.
    return scene() == name;
}

}  // namespace tgtest
