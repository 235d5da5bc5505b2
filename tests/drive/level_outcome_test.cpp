// A level ends once: the first of delivery and running out of time decides, and nothing after it
// (a late delivery, the end of a coupling, the countdown after a resume) pays, fails or shows
// controls again.
#include <algorithm>

#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/save_store.h"
#include "state/keys.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

// Counts every start of the clip, so a test can demand exactly one where played_clip only tells
// that it played at all.
int plays(const DriveWorld& w, const std::string& clip) {
    return static_cast<int>(std::count(w.played.begin(), w.played.end(), clip));
}

// Couples the level's cargo and waits for the truck to be free again.
void couple(DriveWorld& w) {
    w.touch("Cargo");
    w.run(9.3);
}

// Lets the countdown run out from a second, and returns once the level has failed.
void run_out_of_time(DriveWorld& w) {
    w.gm().TotalTime = 1.0f;
    // The wait goes frame by frame, so the caller's next step follows directly on the failure;
    // three seconds bound it if the level never ends. The level must already be started, or the
    // loop ends at once.
    double t0 = w.now();
    while (w.gm().isStart && w.now() < t0 + 3.0) w.frames(1);
    // A failed ASSERT leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(w.played_clip("fail"));
}

void expect_failed_once(DriveWorld& w, int coins_before) {
    EXPECT_EQ(plays(w, "fail"), 1);
    EXPECT_EQ(w.analytics.count("leve_fail_0"), 1);
    EXPECT_FALSE(w.played_clip("complete"));
    EXPECT_EQ(w.analytics.count("level_complete_0"), 0);
    EXPECT_FALSE(w.active("Canvas/CompletePanel"));
    EXPECT_TRUE(w.active("Canvas/FailPanel"));
    EXPECT_EQ(w.store.get_int(keys::Coin), coins_before) << "a failure pays nothing";
    EXPECT_EQ(w.store.get_int(keys::LevelUnlocked), 0);
    // Looks for the key itself, so even a stored zero would be caught.
    EXPECT_EQ(w.store.find(keys::indexed(keys::BuyLevel, 1)), nullptr);
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 0.0f);
    EXPECT_FALSE(w.gm().isStart);
}

TEST(LevelOutcome, ADeliveryJustAfterTheTimeRanOutPaysNothing) {
    DriveWorld w;
    w.store.set_int(keys::Coin, 100);
    w.gm().StartEngineClick();
    // Coupling comes first, so the truck arrives at the finish with its cargo and only the expired
    // time can refuse the pay.
    couple(w);
    run_out_of_time(w);
    w.touch("Finish");
    w.run(6.0);
    expect_failed_once(w, 100);
}

TEST(LevelOutcome, ACargoCoupledJustAfterTheTimeRanOutDoesNotFailAgainNorGiveBackTheControls) {
    DriveWorld w;
    w.store.set_int(keys::Coin, 100);
    w.gm().StartEngineClick();
    run_out_of_time(w);
    couple(w);
    w.run(3.0);
    expect_failed_once(w, 100);
}

TEST(LevelOutcome, ADeliveredLevelDoesNotFailWhenTheCountdownRunsOnAfterAResume) {
    struct Case {
        const char* what;
        double resume_after;  // seconds after reaching the delivery point
    } cases[] = {{"resumed while the delivery is held", 1.0}, {"resumed on the complete panel", 5.0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveWorld w;
        w.store.set_int(keys::Coin, 100);
        w.gm().StartEngineClick();
        couple(w);
        // With 0.3 s left, a countdown still running after delivery would expire well before
        // either resume, and again within the 6 s that follow.
        w.gm().TotalTime = 0.3f;
        w.touch("Finish");
        w.run(c.resume_after);
        w.gm().PauseClick();
        w.gm().Resume();
        w.run(6.0);
        EXPECT_EQ(plays(w, "complete"), 1);
        EXPECT_TRUE(w.active("Canvas/CompletePanel"));
        // The starting 100 plus a pay of 750; paying twice would give 1600.
        EXPECT_EQ(w.store.get_int(keys::Coin), 850);
        EXPECT_EQ(w.store.get_int(keys::LevelUnlocked), 1);
        EXPECT_FALSE(w.played_clip("fail"));
        EXPECT_EQ(w.analytics.count("leve_fail_0"), 0);
        EXPECT_FALSE(w.active("Canvas/FadePanel"));
        EXPECT_FALSE(w.active("Canvas/FailPanel"));
    }
}

TEST(LevelOutcome, ASecondCompleteCallPaysOnce) {
    DriveWorld w;
    w.store.set_int(keys::Coin, 0);
    w.gm().LevelCompleted();
    // No frame runs between the two calls, so the first must have closed the level before it
    // returned.
    w.gm().LevelCompleted();
    w.frames(2);
    EXPECT_EQ(w.store.get_int(keys::Coin), 750);
    EXPECT_EQ(plays(w, "complete"), 1);
    EXPECT_EQ(w.analytics.count("level_complete_0"), 1);
}

TEST(LevelOutcome, TheTruckBrakesToAStopWhenTheTimeRunsOutWithTheThrottleStillHeld) {
    DriveWorld w;
    w.face_away_from_cargo();
    w.gm().StartEngineClick();
    w.engine->input().driving.throttle = 1.0f;
    w.run(6.0);
    tg::VehicleController& truck = *w.gm().truck();
    // Without real speed here, a truck that never moved would pass the stopping checks below.
    ASSERT_GT(truck.speed_kmh, 20.0f);
    run_out_of_time(w);
    w.run(6.0);
    EXPECT_LT(std::abs(truck.speed_kmh), 0.5f);
    glm::vec3 at = w.obj("Trucks/Truck0").world_position();
    w.run(1.0);
    // Stricter than the speed check: 0.5 km/h is about 0.14 m/s, so a creep that passes there
    // would still cover more than 0.05 m in this second.
    EXPECT_LT(glm::length(w.obj("Trucks/Truck0").world_position() - at), 0.05f) << "and stays stopped";
    EXPECT_EQ(w.obj("Levels/Level0/Cargo").tag(), "Container") << "open ground stopped it, not the cargo";
}

}  // namespace
}  // namespace tgtest
