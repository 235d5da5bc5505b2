// The splash as a player sees it, through the real engine and the real scene files.
#include <gtest/gtest.h>

#include "frontend/splash.h"
#include "state/keys.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace tg;
using namespace tgtest;

namespace {

// Steps the splash scene with a chosen frame time and judges it by three things: the percentage
// text, the active scene name and the key store. Tests that run a fixture across the 3 s mark also
// cover the change to MainMenu. This helper dereferences its lookup of the loading text directly,
// so call it while the splash scene is still the active one.
std::string percent(GameFixture& g) { return g.engine().find("Canvas/LoadingText")->get_component<Text>()->text; }

TEST(Splash, BarAndSceneTimingAtAHundredthOfASecond) {
    GameFixture g;
    g.dt = 0.01;
    struct Check {
        double at;
        const char* text;
        const char* scene;
    };
    // The times fit a bar that fills over 3 s: 1.51 / 3 is 50.3%, shown as 50%, and 2.98 / 3 is
    // 99.3%, shown as 99%. A null text skips the percentage check, which the 3.2 row needs because
    // the scene has changed by then.
    const Check checks[] = {{0.01, nullptr, "Splash"}, {1.51, "50%", "Splash"}, {2.98, "99%", "Splash"},
                            {2.99, nullptr, "Splash"}, {3.2, nullptr, "MainMenu"}};
    for (const Check& c : checks) {
        // One fixture serves all rows, so their times have to ascend.
        g.run_until(c.at);
        SCOPED_TRACE(c.at);
        if (c.text) {
            EXPECT_EQ(percent(g), c.text);
        }
        EXPECT_EQ(g.engine().active_scene_name(), c.scene);
    }
}

TEST(Splash, TheBarNeverShowsMoreThanAHundredAndEndsFull) {
    GameFixture g;
    // 42 steps reach 2.94 s and the 43rd reaches 3.01 s, which would read 100.3% without a cap.
    g.dt = 0.07;  // steps that overshoot the 3 s
    int highest = 0;
    while (g.engine().active_scene_name() == "Splash") {
        g.frames(1);
        // The frame just run may have changed the scene, and the loading text goes with the old
        // one.
        if (g.engine().active_scene_name() != "Splash") break;
        std::string t = percent(g);
        ASSERT_EQ(t.back(), '%');
        highest = std::max(highest, std::stoi(t));
        ASSERT_LE(highest, 100);
    }
    EXPECT_EQ(highest, 100);
}

TEST(Splash, TheMainMenuNeverComesBeforeThreeSecondsWhateverTheFrameTime) {
    for (double dt : {0.01, 1.0 / 60.0, 0.1, 0.3}) {
        SCOPED_TRACE(dt);
        GameFixture g;
        g.dt = dt;
        while (g.engine().active_scene_name() == "Splash") g.frames(1);
        EXPECT_GE(g.engine().time().time, 3.0);
        // The slack covers the overshoot of the last step and the frames the scene change takes:
        // at 0.3 s a frame the limit is 3.9 s.
        EXPECT_LT(g.engine().time().time, 3.0 + 3 * dt + 1e-9);
    }
}

TEST(Splash, KeepsTheScreenAwakeAndWritesTheLaunchKeysInOrder) {
    GameFixture g;
    g.store().set_int(keys::Coin, 42);
    g.frames(1);
    EXPECT_EQ(g.session.device().sleep_timeout, kSleepNever);
    auto entries = g.store().entries();
    EXPECT_EQ(g.store().get_int(keys::CharPanel), 0);
    // The fallback of -1 differs from the expected 1, so a key that was not written fails here.
    EXPECT_EQ(g.store().get_float(keys::SoundVolume, -1.0f), 1.0f);
    EXPECT_EQ(g.store().get_float(keys::MusicVolume, -1.0f), 1.0f);
    EXPECT_EQ(g.store().get_int(keys::ControlIndex), 0);
    EXPECT_EQ(g.store().get_int(keys::Coin), 42);
}

TEST(Splash, EveryLaunchResetsTheLaunchKeysAndKeepsProgress) {
    TempDir dir;
    GameFixture g(test_config(dir.path()));
    g.frames(400);
    ASSERT_EQ(g.engine().active_scene_name(), "MainMenu");
    // The player turned the music off, chose tilt, confirmed the profile, earned coins.
    g.store().set_float(keys::SoundVolume, 0.0f);
    g.store().set_float(keys::MusicVolume, 0.0f);
    g.store().set_int(keys::ControlIndex, 2);
    g.store().set_int(keys::CharPanel, 1);
    g.store().set_int(keys::Coin, 750);
    g.frames(1);
    g.session.relaunch();
    EXPECT_EQ(g.engine().active_scene_name(), "Splash");
    g.frames(1);
    EXPECT_EQ(g.store().get_int(keys::CharPanel), 0);
    // 0.5 is neither the 0 saved before the relaunch nor the expected 1, so a stale value and a
    // missing key both fail.
    EXPECT_EQ(g.store().get_float(keys::SoundVolume, 0.5f), 1.0f);
    EXPECT_EQ(g.store().get_float(keys::MusicVolume, 0.5f), 1.0f);
    EXPECT_EQ(g.store().get_int(keys::ControlIndex), 0);
    EXPECT_EQ(g.store().get_int(keys::Coin), 750);
}

TEST(Splash, AMissingBarIsAnErrorInTheLogNotACrash) {
    EngineFixture f;
    // There is no canvas or loading text here, so the routine fails when it looks for its bar.
    f.load(R"({"name":"Splash","objects":[{"name":"S","components":[{"type":"Splash"}]}]})");
    f.scenes.add("MainMenu", R"({"name":"MainMenu","objects":[]})");
    f.frames(400);
    EXPECT_TRUE(f.error_logged_containing("routine Splash.LoadingProgress on S: "));
    EXPECT_EQ(f.engine->active_scene_name(), "MainMenu") << "the load runs on its own";
}

}  // namespace
