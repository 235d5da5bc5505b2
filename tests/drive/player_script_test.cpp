// The active truck's contacts through the engine: coupling the cargo, the delivery, the camera
// pull-back, and the side mirrors.
#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "kits/minimap/minimap.h"
#include "kits/vehicle/follow_camera.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tgtest {
namespace {

// Adds one for each line whose whole text matches, for tests where a second occurrence matters and
// a plain "was it logged" check cannot tell one from two.
int lines(DriveWorld& w, const std::string& text) {
    int n = 0;
    for (auto& l : w.log.lines()) n += l.text == text;
    return n;
}

// Reads the component's own enabled flag, which the coupling and the delivery switch off while
// another view is shown.
bool camera_on(DriveWorld& w) { return w.obj("Rig/Pivot/MainCamera").get_component<tg::Camera>()->enabled(); }

TEST(Coupling, FreezesTheTruckForNineSecondsWithTheCountdownStandingStill) {
    DriveWorld w;
    w.gm().StartEngineClick();
    w.run(1.0);
    w.touch("Cargo");
    double t0 = w.now();
    // Taken after the contact, so these are the values the countdown and its label must hold for
    // the whole coupling.
    float left = w.gm().TotalTime;
    std::string shown = w.text("Canvas/Time");
    EXPECT_TRUE(w.logged("Container Attached"));
    EXPECT_TRUE(w.played_clip("coupling"));
    EXPECT_EQ(w.obj("Levels/Level0/Cargo").tag(), "Untagged");
    EXPECT_FALSE(w.obj("Levels/Level0/Cargo").get_component<tg::BoxCollider>()->enabled());
    EXPECT_TRUE(w.obj("Levels/Level0/Cargo").get_component<tg::MinimapIcon>()->removed());
    EXPECT_TRUE(w.active("Levels/Level0/Cargo/CouplingView"));
    EXPECT_FALSE(w.active("Levels/Level0/Cargo/Part2"));
    EXPECT_FALSE(w.active("Levels/Level0/Cargo/Part3"));
    EXPECT_FALSE(camera_on(w));
    glm::vec3 at = w.obj("Trucks/Truck0").world_position();
    auto* legs = w.obj("Levels/Level0/Cargo/Legs").get_component<tg::Animation>();
    // Stops 0.05 s short of the one-second wait; the 1.05 sample below lies just past it, and by
    // the end of the loop both the animation and its sound must have started.
    w.run_until(t0 + 0.95);
    EXPECT_FALSE(legs->enabled()) << "the landing legs wait a second";
    EXPECT_FALSE(w.played_clip("trailerlegs"));
    for (double s : {0.5, 1.05, 4.0, 8.9}) {
        w.run_until(t0 + s);
        SCOPED_TRACE(s);
        EXPECT_EQ(w.gm().TotalTime, left);
        EXPECT_EQ(w.text("Canvas/Time"), shown);
        EXPECT_TRUE(w.truck_body().is_kinematic());
        EXPECT_FALSE(w.active("Canvas/AllControls"));
        EXPECT_EQ(w.minimap_alpha(), 0.0f);
        // One centimetre of tolerance: the truck must stay put, but its position need not match
        // bit for bit.
        EXPECT_LT(glm::length(w.obj("Trucks/Truck0").world_position() - at), 0.01f);
    }
    EXPECT_TRUE(w.played_clip("trailerlegs"));
    EXPECT_TRUE(legs->enabled());
    // Just past the nine seconds: the loose cargo gives way to the truck's own trailer, the way
    // points on to the finish, and the controls and the main camera come back.
    w.run_until(t0 + 9.05);
    EXPECT_FALSE(w.active("Levels/Level0/Cargo"));
    EXPECT_TRUE(w.active("Trucks/Truck0/Trailer0"));
    EXPECT_FALSE(w.active("Trucks/Truck0/Trailer1"));
    EXPECT_FALSE(w.truck_body().is_kinematic());
    EXPECT_TRUE(camera_on(w));
    EXPECT_TRUE(w.active("Canvas/AllControls"));
    EXPECT_TRUE(w.active("Canvas/Dashboard"));
    EXPECT_EQ(w.minimap_alpha(), 1.0f);
    EXPECT_TRUE(w.active("Canvas/Gearboxup"));
    EXPECT_FALSE(w.active("Canvas/Gearboxdown"));
    EXPECT_TRUE(w.active("Levels/Level0/Finish"));
    EXPECT_FALSE(w.active("Levels/Level0/Way1"));
    EXPECT_TRUE(w.active("Levels/Level0/Way2"));
    EXPECT_FALSE(w.active("Levels/Level0/Cargo/CouplingView"));
    EXPECT_TRUE(w.gm().isStart);
    w.run(0.5);
    // Half a second of driving must take more than 0.4 s off the clock; the 0.1 s of slack covers
    // frame rounding.
    EXPECT_LT(w.gm().TotalTime, left - 0.4f) << "the countdown runs again";
}

// The times add up from the contact: nine seconds of coupling and a tenth of waiting put the start
// at 9.1 s, and about 0.83 s of widening puts the end near 9.93 s. The checks at 9.8 s and 10.0 s
// sit on either side of that end.
TEST(Coupling, ThePullBackStartsAfterATenthAndEndsWideWithinAboutPointEightThreeSeconds) {
    DriveWorld w;
    w.touch("Cargo");
    double t0 = w.now();
    auto* cam = w.obj("Rig").get_component<tg::FollowCamera>();
    // Kept because the pull-back may change the height, the distance and offset.z, but must leave
    // offset.x as it was.
    float x = cam->offset.x;
    w.run_until(t0 + 9.05);
    EXPECT_FLOAT_EQ(cam->distance, 16.0f) << "not yet";
    EXPECT_FALSE(w.logged("Level1 Zoom"));
    w.run_until(t0 + 9.15);
    EXPECT_TRUE(w.logged("Level1 Zoom"));
    // The distance first drops from 16 to 15 and then grows to 20, so 0.05 s into the move it is
    // still below its old value.
    EXPECT_LT(cam->distance, 16.0f) << "it starts from the near 15";
    w.run_until(t0 + 9.1 + 0.7);
    EXPECT_LT(cam->distance, 20.0f);
    w.run_until(t0 + 9.1 + 0.9);
    EXPECT_FLOAT_EQ(cam->distance, 20.0f);
    EXPECT_FLOAT_EQ(cam->height, 8.0f);
    EXPECT_FLOAT_EQ(cam->offset.z, -6.0f);
    EXPECT_FLOAT_EQ(cam->offset.x, x);
}

TEST(Coupling, TheSecondLevelCarriesItsOwnTrailerAndZoomsWithItsOwnLine) {
    DriveWorld::Setup s;
    s.level = 1;
    DriveWorld w(s);
    w.touch("Cargo");
    // 9.3 s is past both the coupling and the tenth before the zoom, so the trailer and the log
    // line can be checked together.
    w.run(9.3);
    EXPECT_TRUE(w.active("Trucks/Truck0/Trailer1"));
    EXPECT_FALSE(w.active("Trucks/Truck0/Trailer0"));
    EXPECT_TRUE(w.logged("Level2 Zoom"));
    EXPECT_FALSE(w.logged("Level1 Zoom"));
}

TEST(Delivery, StopsEverythingAtOnceAndCompletesFourSecondsLaterWhateverTheClock) {
    DriveWorld w;
    w.touch("Cargo");
    // The finish is touched only once the coupling has ended, since that is when it becomes
    // active.
    w.run(9.5);
    w.gm().TotalTime = 1.0f;  // too little to last the 4 s, had the countdown kept running
    w.touch("Finish");
    double t0 = w.now();
    EXPECT_FALSE(w.gm().isStart);
    EXPECT_EQ(w.obj("Levels/Level0/Finish").tag(), "Untagged");
    EXPECT_FALSE(w.obj("Levels/Level0/Finish").get_component<tg::MeshRenderer>()->enabled());
    EXPECT_TRUE(w.obj("Levels/Level0/Finish").get_component<tg::MinimapIcon>()->removed());
    EXPECT_TRUE(w.active("Trucks/Truck0/Arrival"));
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 0.0f);
    EXPECT_TRUE(w.truck_body().is_kinematic());
    EXPECT_FALSE(camera_on(w));
    // This check and the next one bracket the four-second wait: still no panel at 3.95 s, the
    // complete panel at 4.05 s.
    w.run_until(t0 + 3.95);
    EXPECT_FALSE(w.active("Canvas/CompletePanel"));
    EXPECT_FALSE(w.active("Canvas/FadePanel")) << "the countdown cannot fail a delivered level";
    w.run_until(t0 + 4.05);
    EXPECT_TRUE(w.active("Canvas/CompletePanel"));
    EXPECT_EQ(w.store.get_int("Coin"), 750);
    // Three more seconds give a late failure or a repeated completion time to show up in the
    // analytics counts.
    w.run(3.0);
    EXPECT_EQ(w.analytics.count("level_complete_0"), 1);
    EXPECT_EQ(w.analytics.count("leve_fail_0"), 0);
}

TEST(Delivery, AnotherTriggerOrASecondContactDoesNothing) {
    DriveWorld w;
    // With another tag the same object in the same place must not couple, which shows that the tag
    // decides and not the contact alone.
    w.obj("Levels/Level0/Cargo").set_tag("Prop");
    w.touch("Cargo");
    EXPECT_FALSE(w.logged("Container Attached"));
    EXPECT_FALSE(w.truck_body().is_kinematic());
    w.obj("Levels/Level0/Cargo").set_tag("Container");
    // The cargo goes back to its place 60 m ahead, and two frames pass before the next touch, so
    // that the second contact is separate from the first.
    w.obj("Levels/Level0/Cargo").set_world_position({0, 1, 60});
    w.frames(2);
    w.touch("Cargo");
    w.run(9.5);
    // Counted over the whole run: the contact under the wrong tag added no line, and the real
    // coupling logged just one.
    EXPECT_EQ(lines(w, "Container Attached"), 1);
}

TEST(Mirrors, ThePressesGoRightThenBothThenNoneAndRound) {
    DriveWorld w;
    // The state expected after each press; the fourth row equals the first, which proves that the
    // cycle wraps round.
    struct Step {
        bool right, left;
    } steps[] = {{true, false}, {true, true}, {false, false}, {true, false}};
    for (int i = 0; i < 4; ++i) {
        w.gm().ShowSideMirrors();
        SCOPED_TRACE(i);
        EXPECT_EQ(w.active("Canvas/RightMirror"), steps[i].right);
        // Each mirror's image and the camera behind it must switch together, so both are checked
        // on every press.
        EXPECT_EQ(w.active("MirrorCams/Right"), steps[i].right);
        EXPECT_EQ(w.active("Canvas/LeftMirror"), steps[i].left);
        EXPECT_EQ(w.active("MirrorCams/Left"), steps[i].left);
    }
}

}  // namespace
}  // namespace tgtest

namespace tgtest {
namespace {

TEST(Coupling, DrivingIntoTheCargoCouplesItThroughThePhysics) {
    DriveWorld w;
    w.gm().StartEngineClick();
    w.gm().EnableCruis();  // the held accelerator, straight ahead to the cargo 60 m away
    double t0 = w.now();
    while (!w.logged("Container Attached") && w.now() < t0 + 40.0) w.frames(1);
    ASSERT_TRUE(w.logged("Container Attached"));
    EXPECT_TRUE(w.truck_body().is_kinematic());
    // The accelerator is let go during the freeze, so the truck does not drive off when the
    // coupling releases it.
    w.gm().DisableCruis();
    w.run(9.5);
    EXPECT_TRUE(w.active("Trucks/Truck0/Trailer0"));
    EXPECT_TRUE(w.active("Levels/Level0/Finish"));
}

}  // namespace
}  // namespace tgtest
