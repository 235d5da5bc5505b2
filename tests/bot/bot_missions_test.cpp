// The bot in the missions build: from the splash through the menu to numbered level 1, then
// mission after mission (START, the objective's OK, the drive over the finish line, "GameOver",
// Next mission), and what it says when a mission is lost.
#include <gtest/gtest.h>

#include <regex>

#include <fmt/format.h>

#include "bot/bot.h"
#include "bot/bot_missions.h"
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
// `first`: the numbered level the bot picks in the menu (the levels before it unlocked).
MissionRun play(int levels, int lose_at = 0, int first = 1) {
    SessionConfig c = test_config();
    c.variant = GameVariant::Missions;
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    f.store().set_int(keys::LevelUnlocked, first - 1);
    BotSettings s = missions_bot_settings(levels);
    s.menu.pick_level = "LevelSelection.LoadLevel(" + std::to_string(first - 1) + ")";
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

// The line about mission n's win.
std::string win_line(const MissionRun& r, int n) {
    std::regex line("^bot t=\\S+s mission " + std::to_string(n) + ": LevelComplete, .*");
    for (auto& l : r.lines)
        if (std::regex_match(l, line)) return l;
    return "";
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
    EXPECT_TRUE(said(r, "mission 2: engine started")) << joined(r.lines);
    // Each win says how the mission ended and how long it took; these three have no clock.
    std::regex untimed("^bot t=\\S+s mission [123]: LevelComplete, \\d+\\.\\d s from the engine start, no countdown$");
    for (int n = 1; n <= 3; ++n) {
        std::string line = win_line(r, n);
        EXPECT_TRUE(std::regex_match(line, untimed)) << "mission " << n << ": " << joined(r.lines);
        const LevelReport& won = r.won[static_cast<std::size_t>(n - 1)];
        EXPECT_NE(line.find(fmt::format("{:.1f} s from", won.delivered_at - won.started_at)), std::string::npos) << line;
        EXPECT_GT(won.delivered_at - won.started_at, 1.0) << line;
    }
    EXPECT_FALSE(said(r, "delivered")) << joined(r.lines);
}

TEST(BotMissions, AWinAgainstTheClockSaysTheTimeLeft) {
    // Numbered level 10, then Next mission on to mission 14: mission 11 runs a countdown of 150 s
    // and mission 14 a time bomb of 90 s, each from its first frame (so the screen first shows 149
    // and 89 s); the others have no clock.
    MissionRun r = play(5, 0, 10);
    ASSERT_EQ(r.code, 0) << joined(r.lines);
    ASSERT_EQ(r.won.size(), 5u) << joined(r.lines);
    struct Case {
        int mission;
        const char* clock;  // the end of the line; empty: no clock
        double seconds;
    } cases[] = {{10, "", 0}, {11, " s left of 149 s", 150}, {12, "", 0}, {13, "", 0}, {14, " s left of the 89 s time bomb", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        std::string line = win_line(r, c.mission);
        std::smatch m;
        std::string clock = *c.clock ? std::string("(\\d+)") + c.clock : "no countdown";
        ASSERT_TRUE(std::regex_match(line, m,
                                     std::regex("^bot t=\\S+s mission " + std::to_string(c.mission) +
                                                ": LevelComplete, (\\d+\\.\\d) s from the engine start, " + clock + "$")))
            << joined(r.lines);
        if (!*c.clock) continue;
        double took = std::stod(m[1].str()), left = std::stod(m[2].str());
        EXPECT_GT(left, 1.0) << line;
        // The clock ran from before the engine start, so it lost at least the drive's time.
        EXPECT_LE(left, c.seconds - took + 0.1) << line;
        EXPECT_NEAR(left, r.won[static_cast<std::size_t>(c.mission - 10)].time_left, 0.05) << line;
    }
}

TEST(BotMissions, ALostMissionEndsTheRunWithTheOutcome) {
    MissionRun r = play(3, 2);
    EXPECT_EQ(r.code, 1) << joined(r.lines);
    EXPECT_EQ(r.won.size(), 1u) << joined(r.lines);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().find("mission 2: failed: the mission ended with \"LevelFailed\""), std::string::npos)
        << joined(r.lines);
}
