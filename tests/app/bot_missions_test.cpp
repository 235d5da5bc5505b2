// The bot in the missions build: from the splash through the menu to numbered level 1, then
// mission after mission (START, the objective's OK, the drive over the finish line, "GameOver",
// Next mission), and what it says when a mission is lost.
#include <gtest/gtest.h>

#include "app/bot.h"
#include "app/bot_missions.h"
#include "drive/gameplay_script.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

struct MissionRun {
    int code = -1;
    std::vector<std::string> lines;
    std::vector<LevelReport> won;
    std::string last_scene;
};

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += s + "\n";
    return out;
}

// `lose_at`: the mission (1-based) the test makes the player lose as soon as it is up; 0: none.
MissionRun play(int levels, int lose_at = 0) {
    SessionConfig c = test_config();
    c.variant = GameVariant::Missions;
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    BotSettings s = missions_bot_settings(levels);
    s.game_seconds = 600.0;
    MissionRun r;
    Bot bot(f.session, s, [&r](const std::string& line) { r.lines.push_back(line); });
    std::optional<int> code = bot.watch();
    while (!code) {
        f.frames(1);
        GamePlayScript* gs = GamePlayScript::instance.get();
        if (lose_at && gs && gs->LevelIndex + 1 == lose_at && f.engine().time().time > 1.0 &&
            f.store().get_string(keys::GameOver) != "LevelFailed" && !gs->ActiveVehicle->get_component<Rigidbody>()->is_kinematic())
            gs->LevelFailed();
        code = bot.watch();
    }
    r.code = *code;
    r.won = bot.delivered();
    r.last_scene = f.engine().active_scene_name();
    return r;
}

bool said(const MissionRun& r, const std::string& part) {
    for (auto& l : r.lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(BotMissions, PlaysTheFirstThreeMissionsToGameOver) {
    MissionRun r = play(3);
    EXPECT_EQ(r.code, 0) << joined(r.lines);
    ASSERT_EQ(r.won.size(), 3u) << joined(r.lines);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.won[static_cast<std::size_t>(i)].level, i + 1);
        EXPECT_GT(r.won[static_cast<std::size_t>(i)].delivered_at, r.won[static_cast<std::size_t>(i)].started_at);
    }
    EXPECT_EQ(r.last_scene, "GameOver");  // the third win shows; the run stops there
    EXPECT_TRUE(said(r, "menu: picked the first level")) << joined(r.lines);
    EXPECT_TRUE(said(r, "level 2: engine started")) << joined(r.lines);
    EXPECT_TRUE(said(r, "level 3: delivered")) << joined(r.lines);
}

TEST(BotMissions, ALostMissionEndsTheRunWithTheOutcome) {
    MissionRun r = play(3, 2);
    EXPECT_EQ(r.code, 1) << joined(r.lines);
    EXPECT_EQ(r.won.size(), 1u) << joined(r.lines);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().find("level 2: failed: the mission ended with \"LevelFailed\""), std::string::npos)
        << joined(r.lines);
}
