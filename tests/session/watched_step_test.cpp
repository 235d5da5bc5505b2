// A watched run one frame at a time: the frame times it hands out and when the run is over.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "session/watched_step.h"

using namespace tg;

namespace {

struct Fixture {
    Options options;
    double clock = 100.0;
    int looks = 0;
    int done_after = 1000;  // the watch's exit code comes on this look
    int code = 0;
    std::vector<double> dts;

    WatchedStep make() {
        return WatchedStep(
            options, [this]() -> std::optional<int> { return ++looks > done_after ? std::optional<int>(code) : std::nullopt; },
            [this] { return clock; });
    }
    // A frame that takes `seconds` of the clock.
    WatchedStep::Frame frame(double seconds, bool open = true) {
        return [this, seconds, open](double dt) {
            dts.push_back(dt);
            clock += seconds;
            return open;
        };
    }
};

TEST(WatchedStep, EachFrameLastsAsLongAsTheOneBeforeItCutToTheEngineLongest) {
    Fixture f;
    WatchedStep run = f.make();
    ASSERT_FALSE(run.begin());
    f.clock += 0.004;  // the time between the first look and the first frame counts too
    EXPECT_FALSE(run.step(f.frame(0.016)));
    EXPECT_FALSE(run.step(f.frame(0.050)));
    EXPECT_FALSE(run.step(f.frame(2.0)));  // a stall, such as a tab in the background
    EXPECT_FALSE(run.step(f.frame(0.010)));
    ASSERT_EQ(f.dts.size(), 4u);
    EXPECT_DOUBLE_EQ(f.dts[0], 1.0 / 60.0);
    EXPECT_NEAR(f.dts[1], 0.020, 1e-9);
    EXPECT_NEAR(f.dts[2], 0.050, 1e-9);
    EXPECT_DOUBLE_EQ(f.dts[3], static_cast<double>(kMaxFrameTime));
    EXPECT_EQ(run.frames(), 4);
}

TEST(WatchedStep, TheWatchEndsTheRunWithItsCode) {
    Fixture f;
    f.done_after = 3;  // the first look and two frames pass
    f.code = 7;
    WatchedStep run = f.make();
    ASSERT_FALSE(run.begin());
    EXPECT_FALSE(run.step(f.frame(0.01)));
    EXPECT_FALSE(run.step(f.frame(0.01)));
    EXPECT_EQ(run.step(f.frame(0.01)), 7);

    Fixture at_once;
    at_once.done_after = 0;
    at_once.code = 0;
    EXPECT_EQ(at_once.make().begin(), 0);  // nothing left to play: no frame at all
}

TEST(WatchedStep, FixedFramesUseDtAndFailOnceUsedUp) {
    Fixture f;
    f.options.frames = 2;
    f.options.dt = 0.02;
    WatchedStep run = f.make();
    ASSERT_FALSE(run.begin());
    EXPECT_FALSE(run.step(f.frame(1.0)));  // the clock does not matter
    EXPECT_FALSE(run.step(f.frame(0.0)));
    EXPECT_EQ(run.step(f.frame(0.0)), 1);
    EXPECT_EQ(f.dts, (std::vector<double>{0.02, 0.02}));  // no third frame was played
}

TEST(WatchedStep, AClosedWindowFailsTheRun) {
    Fixture f;
    WatchedStep run = f.make();
    ASSERT_FALSE(run.begin());
    EXPECT_EQ(run.step(f.frame(0.01, false)), 1);
    EXPECT_EQ(f.looks, 1);  // the watch is not asked about a frame that never showed
}

}  // namespace
