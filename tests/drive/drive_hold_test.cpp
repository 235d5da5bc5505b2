// Holding and releasing the drive through the engine: what each reason takes from a running drive
// (the countdown, the controls, the minimap, the truck's body) and that its release gives back
// exactly that, and nothing it did not take.
#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "platform/physics.h"

namespace tgtest {
namespace {

using Reason = tg::GamePlayManager::HoldReason;

struct HoldCase {
    const char* name;
    Reason why;
    bool countdown, controls, minimap, truck;  // what the hold takes
};

// Failed and Cutscene leave the countdown and the truck alone, so during those two holds the test
// expects TotalTime to keep changing and the body to stay non-kinematic.
const HoldCase kHolds[] = {
    {"coupling", Reason::Coupling, true, true, true, true},
    {"delivery", Reason::Delivery, true, true, true, true},
    {"pause", Reason::Pause, true, true, true, true},
    {"failed", Reason::Failed, false, true, true, false},
    {"cutscene", Reason::Cutscene, false, true, true, false},
};

TEST(DriveHold, EachReasonTakesItsShareAndItsReleaseGivesItAllBack) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        // A new world for each reason, so nothing a previous hold or release left behind can reach
        // the next case.
        DriveWorld w;
        w.gm().StartEngineClick();
        w.run(1.0);
        ASSERT_TRUE(w.active("Canvas/AllControls"));
        ASSERT_EQ(w.minimap_alpha(), 1.0f);
        ASSERT_FALSE(w.truck_body().is_kinematic());

        tg::GamePlayManager::DriveHold held = w.gm().hold_drive(c.why);
        EXPECT_EQ(held.countdown, c.countdown);
        EXPECT_EQ(held.controls, c.controls);
        EXPECT_EQ(held.minimap, c.minimap);
        EXPECT_EQ(held.truck, c.truck);
        float left = w.gm().TotalTime;
        w.run(0.5);
        // Compares the equality itself with the flag, so it checks both ways: a held countdown
        // must not move at all over the 32 ticks, and one that was not taken must have moved.
        EXPECT_EQ(w.gm().TotalTime == left, c.countdown) << "the countdown stands only while the hold has it";
        EXPECT_EQ(w.active("Canvas/AllControls"), !c.controls);
        EXPECT_EQ(w.minimap_alpha(), c.minimap ? 0.0f : 1.0f);
        EXPECT_EQ(w.truck_body().is_kinematic(), c.truck);

        w.gm().release_drive(held);
        EXPECT_TRUE(w.active("Canvas/AllControls"));
        EXPECT_EQ(w.minimap_alpha(), 1.0f);
        EXPECT_FALSE(w.truck_body().is_kinematic());
        // Read again because the Failed and Cutscene holds let the countdown run on. The 0.05
        // tolerance below allows about three frames of 1/64 s.
        left = w.gm().TotalTime;
        w.run(0.5);
        EXPECT_NEAR(w.gm().TotalTime, left - 0.5f, 0.05f) << "the countdown runs again";
    }
}

TEST(DriveHold, AReleaseNeverShowsControlsItsHoldFoundHidden) {
    DriveWorld w;
    w.gm().StartEngineClick();
    w.run(0.5);
    // Hides the controls before the hold, so the hold records controls as false while still taking
    // the minimap. The release acts on that record, which is why only the minimap comes back.
    w.gm().show_drive_controls(false);
    tg::GamePlayManager::DriveHold held = w.gm().hold_drive(Reason::Cutscene);
    EXPECT_FALSE(held.controls);
    EXPECT_TRUE(held.minimap);
    w.gm().release_drive(held);
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 1.0f);
}

}  // namespace
}  // namespace tgtest
