// The bot's drive on a drive scene of the test's own over the real city (bot_test_drive.h): from
// the splash through the menu into each level, the engine start, the cargo, the coupling, the
// delivery and Next; and what it says and returns when a level cannot be delivered in time.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "bot/bot.h"
#include "bot_test_drive.h"
#include "drive/gameplay_manager.h"
#include "kits/vehicle/vehicle_controller.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

struct BotGame {
    int code = -1;
    std::vector<std::string> lines;
    std::vector<LevelReport> delivered;
    int coins = 0;
    int unlocked = 0;
};

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += s + "\n";
    return out;
}

BotGame play(const BotTestDrive& drive, int levels) {
    SessionConfig c = test_config();
    c.assets_dir = drive.assets();
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    BotGame g;
    BotSettings s;
    s.levels = levels;
    s.game_seconds = 900.0;
    Bot bot(f.session, s, [&g](const std::string& line) { g.lines.push_back(line); });
    std::optional<int> code = bot.watch();
    while (!code) {
        f.frames(1);
        code = bot.watch();
    }
    g.code = *code;
    // The game's errors, for a failing case's message.
    for (auto& l : f.log().lines())
        if (l.level == LogLevel::Error) g.lines.push_back("error: " + l.text);
    g.delivered = bot.delivered();
    g.coins = f.store().get_int(keys::Coin);
    g.unlocked = f.store().get_int(keys::LevelUnlocked);
    return g;
}

bool said(const BotGame& g, const std::string& part) {
    for (auto& l : g.lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(BotDrive, DeliversEachLevelAndTapsNextOnToTheNext) {
    BotTestDrive drive({200.0f, 240.0f});
    BotGame g = play(drive, 2);
    ASSERT_EQ(g.code, 0) << joined(g.lines);
    ASSERT_EQ(g.delivered.size(), 2u) << joined(g.lines);
    for (std::size_t i = 0; i < 2; ++i) {
        const LevelReport& r = g.delivered[i];
        EXPECT_EQ(r.level, static_cast<int>(i) + 1);
        EXPECT_GT(r.time_left, 0);
        EXPECT_GT(r.delivered_at, r.started_at);
        std::printf("level %d: %d s of %d s used\n", r.level, r.countdown - r.time_left, r.countdown);
    }
    // The countdown as the screen first shows it running: a frame in, 200 s reads 3:19.
    EXPECT_EQ(g.delivered[0].countdown, 199);
    EXPECT_EQ(g.delivered[1].countdown, 239);
    // Each level in its order: the engine, the cargo, the delivery; paid and unlocked.
    for (const char* step : {"level 1: engine started", "level 1: coupled the cargo", "level 1: on to the delivery",
                             "level 1: delivered", "level 2: engine started", "level 2: coupled the cargo",
                             "level 2: delivered"})
        EXPECT_TRUE(said(g, step)) << step << "\n" << joined(g.lines);
    EXPECT_EQ(g.unlocked, 2);
    EXPECT_EQ(g.coins, 100 + 2 * 750) << joined(g.lines);
    // The line of a delivery: game time, time left of the countdown, coins.
    EXPECT_TRUE(said(g, "level 2: delivered, ")) << joined(g.lines);
    EXPECT_TRUE(said(g, " s left of 239 s, coins 1600")) << joined(g.lines);
}

TEST(BotDrive, ACountdownTooShortFailsTheRunWithTheReason) {
    BotTestDrive drive({25.0f});
    BotGame g = play(drive, 1);
    EXPECT_EQ(g.code, 1) << joined(g.lines);
    EXPECT_TRUE(g.delivered.empty());
    ASSERT_FALSE(g.lines.empty());
    EXPECT_NE(g.lines.back().find("level 1: failed: the countdown of 24 s ran out"), std::string::npos) << joined(g.lines);
    EXPECT_NE(g.lines.back().find("short of the cargo"), std::string::npos) << joined(g.lines);
    EXPECT_EQ(g.coins, 100);  // only the calendar's
}

TEST(BotDrive, TheBinaryExitsWithZeroOnlyWhenTheLevelWasDelivered) {
    struct Case {
        float countdown;
        int exit_code;
        const char* said;
    };
    const Case cases[] = {{200.0f, 0, "level 1: delivered"}, {25.0f, 1, "level 1: failed"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.countdown);
        BotTestDrive drive({k.countdown});
        std::string cmd = "TRUCKGAME_ASSETS=" + drive.assets().string() + " SDL_AUDIODRIVER=dummy " +
                          std::string(TG_TRUCKGAME_BIN) + " --headless --autoplay --autoplay-levels 1 --dt 0.02 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        int status = pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, k.exit_code) << out;
        EXPECT_NE(out.find(k.said), std::string::npos) << out;
    }
}

TEST(BotDrive, ACarStandingAheadIsWaitedForThenPassed) {
    struct Case {
        const char* name;
        bool drives_off;  // after 6 s of waiting; else it stays until the truck touches it
        bool facing_truck;
        float closest_above;
        double stood_above, stood_below;
    };
    const Case cases[] = {
        // Waited for, never hit.
        {"a car that drives off", true, false, 8.0f, 6.0, 1e9},
        // A car that stays is waited for a while, then driven into, as the drive takes away a
        // traffic car that hits the truck.
        {"a car that stays", false, false, 0.0f, DeliveryDrive::kCarPatience, 1e9},
        // One facing the truck in its lane cannot get past it: it waits for the truck, so the
        // truck goes on sooner.
        {"a car facing the truck that stays", false, true, 0.0f, DeliveryDrive::kFacingPatience,
         DeliveryDrive::kCarPatience},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BotTestDrive drive({200.0f}, 5, k.facing_truck);
        SessionConfig c = test_config();
        c.assets_dir = drive.assets();
        GameFixture f(c);
        f.dt = 1.0 / 50.0;
        BotSettings s;
        s.levels = 1;
        s.game_seconds = 600.0;
        std::vector<std::string> lines;
        Bot bot(f.session, s, [&lines](const std::string& l) { lines.push_back(l); });
        float closest = 1e9f;
        double stood = 0.0;  // seconds the truck stood still behind the car
        std::optional<int> code = bot.watch();
        while (!code) {
            f.frames(1);
            code = bot.watch();
            GameObject* car = f.engine().find("Car");
            auto* gm = GamePlayManager::instance.get();
            VehicleController* truck = gm ? gm->truck() : nullptr;
            if (!car || car->destroy_requested() || !truck || !gm->isStart) continue;
            float d = glm::length(car->world_position() - truck->game_object().world_position());
            closest = std::min(closest, d);
            if (d < 30.0f && std::abs(truck->speed()) < 0.3f) stood += f.dt;
            if (k.drives_off ? stood > 6.0 : d < 6.0f) f.engine().destroy(*car);
        }
        EXPECT_EQ(code, 0) << joined(lines);
        EXPECT_GT(stood, k.stood_above) << "the truck should have stopped behind the car";
        EXPECT_LT(stood, k.stood_below) << "the truck should have gone on sooner";
        // From the truck's middle: the cab's front stayed well short of the car.
        EXPECT_GT(closest, k.closest_above);
    }
}
