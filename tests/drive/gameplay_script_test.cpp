// The timed missions through the engine, on the shipped missions scene in the city: which mission
// each stored index plays and what it shows, the engine start and objective, the countdowns and
// the time bomb, pause, and the outcomes that lead to "GameOver".
#include <gtest/gtest.h>

#include <cmath>

#include "drive/missions_world.h"
#include "drive/mission_finish.h"
#include "kits/camera_shake.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "state/keys.h"

using namespace tg;
using namespace tgtest;

namespace {

// Runs the mission scene through a fresh MissionsWorld for each case, then reads the result from
// the GamePlayScript's fields, the canvas objects and the save store. A drive passes from the
// engine-start panel to the objective dialog and then to the controls; the truck's body stays
// kinematic until the dialog is closed. Clocks and delayed calls advance with scaled time, so the
// tests step frames and compare times to within a step or two. An outcome lands under
// keys::GameOver, where the first one stands, and the "GameOver" scene follows. A MissionCase row
// pairs a stored index with the mission and bars it must give.
struct MissionCase {
    int stored;
    int plays;  // the mission index that runs
    bool score, timer, fuel, health;
    bool countdown, bomb;
};

// Every index the numbered screen can store (0..9, 10 through its unlock button), every mission
// a later one reaches, and indices beyond.
const MissionCase kMissions[] = {
    {0, 0, true, false, false, false, false, false},   {1, 1, true, false, false, false, false, false},
    {2, 2, true, false, false, false, false, false},   {3, 3, false, false, true, false, false, false},
    {4, 4, true, false, false, false, false, false},   {5, 5, false, false, false, false, false, false},
    {6, 6, true, false, false, false, false, false},   {7, 7, false, false, false, false, false, false},
    {8, 8, true, false, false, false, false, false},   {9, 9, true, false, false, false, false, false},
    {10, 10, true, true, false, false, true, false},   {11, 11, false, false, false, false, false, false},
    {12, 12, false, false, false, true, false, false}, {13, 13, true, true, false, false, false, true},
    {14, 14, true, false, false, true, false, false},  {15, 15, false, true, false, false, true, false},
    {16, 16, false, false, false, true, false, false}, {17, 17, true, false, false, false, false, false},
    {18, 18, true, true, true, false, true, false},     {19, 19, false, false, false, true, false, false},
    {20, 19, false, false, false, true, false, false}, {57, 19, false, false, false, true, false, false},
};

// Builds a new world per row, so nothing a previous mission activated can satisfy the next row.
// The checks follow plays rather than stored: a stored 57 must look exactly like mission index 19.
TEST(MissionDrive, EveryStoredIndexPlaysAMissionWithItsBars) {
    for (const MissionCase& c : kMissions) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        MissionsWorld w({.mission = c.stored, .truck = 2});
        GamePlayScript& gs = w.gs();
        EXPECT_EQ(gs.LevelIndex, c.plays);
        // Indices count from 0 but scene objects and the log count from 1, so index 19 is
        // "Missions/Mission20" and "This is level 20".
        std::string n = std::to_string(c.plays + 1);
        EXPECT_TRUE(w.logged("This is level " + n));
        // Comparing with a bool checks both directions: stored 20 and 57 must log the fallback,
        // and an index in range must not log it.
        EXPECT_EQ(w.logged("Saved LevelIndex " + std::to_string(c.stored) + " is outside the missions, playing index 19"),
                  c.stored != c.plays);
        // Its content is shown, no other mission's; the chosen truck stands on its start point.
        for (int m = 1; m <= GamePlayScript::kMissions; ++m)
            EXPECT_EQ(w.active("Missions/Mission" + std::to_string(m)), m == c.plays + 1) << m;
        // Addresses are compared, so the active vehicle has to be the scene's own Truck2 object
        // and not merely one that looks like it.
        EXPECT_EQ(gs.ActiveVehicle.get(), &w.obj("Trucks/Truck2"));
        EXPECT_TRUE(w.active("Trucks/Truck2"));
        EXPECT_FALSE(w.active("Trucks/Truck0"));
        EXPECT_EQ(gs.Player.get(), gs.ActiveVehicle.get());
        glm::vec3 start = w.obj("Missions/Mission" + n + "/Start").world_position();
        EXPECT_LT(glm::length(gs.ActiveVehicle->world_position() - start), 0.5f);
        EXPECT_EQ(w.active("Canvas/ScoreBar"), c.score);
        EXPECT_EQ(w.active("Canvas/Timebar"), c.timer);
        EXPECT_EQ(w.active("Canvas/FuelBar"), c.fuel);
        EXPECT_EQ(w.active("Canvas/HealthBar"), c.health);
        EXPECT_FALSE(w.active("Canvas/GiftBar"));
        // The time bar serves two different clocks. Missions 10, 15 and 18 show it with isStart
        // set, while mission 13 shows it with isStart clear and isTimeBomb set, so the bar alone
        // doesn't tell which clock runs.
        EXPECT_EQ(gs.isStart, c.countdown);
        EXPECT_EQ(gs.isTimeBomb, c.bomb);
        EXPECT_EQ(gs.isScoreMode, c.score);
        EXPECT_EQ(gs.useFuelConsumption, c.fuel);
        // The city came with the mission, and the finish line stands in it.
        EXPECT_NE(w.engine().find("Environment/City/Roads"), nullptr);
        // Level is indexed with plays because a stored value such as 57 is no valid position in
        // the list.
        ASSERT_NE(gs.Level[static_cast<std::size_t>(c.plays)].PlayerFinishPoint.get(), nullptr);
    }
}

// Walks the start sequence by hand instead of calling start_driving, so each panel and the truck's
// hold can be checked between the steps.
TEST(MissionDrive, EngineStartThenObjectiveThenTheTruckIsFree) {
    MissionsWorld w({.mission = 4});
    GamePlayScript& gs = w.gs();
    Rigidbody& body = *gs.ActiveVehicle->get_component<Rigidbody>();
    EXPECT_TRUE(w.active("Canvas/StartEnginePanel"));
    EXPECT_FALSE(w.active("Canvas/AllControlls"));
    EXPECT_TRUE(body.is_kinematic());
    // Emptied so that the comparison of the whole list after the click sees only the sounds that
    // click caused.
    w.played.clear();

    w.click("Canvas/StartEnginePanel/StartEngineBtn");
    EXPECT_EQ(w.played, std::vector<std::string>{"engine"});
    EXPECT_FALSE(w.active("Canvas/StartEnginePanel/Prompt/Ready"));
    EXPECT_TRUE(w.active("Canvas/StartEnginePanel/Prompt/Starting"));
    EXPECT_FALSE(w.obj("Canvas/StartEnginePanel/StartEngineBtn").get_component<Button>()->interactable);

    double clicked = w.now();
    // Stops just short of the 0.8 s delay, which proves that the panel doesn't give way early; the
    // loop below then steps single frames to find the moment it does.
    w.run(0.78);
    EXPECT_TRUE(w.active("Canvas/StartEnginePanel"));
    EXPECT_FALSE(w.active("Canvas/ObjectiveDialog5"));
    while (!w.active("Canvas/ObjectiveDialog5") && w.now() < clicked + 2.0) w.frames(1);
    // A delay can only end on a frame, so the measured time may be off by up to one step; the
    // extra 1e-9 absorbs rounding in the summed time.
    EXPECT_NEAR(w.now() - clicked, 0.8, w.dt + 1e-9);
    EXPECT_FALSE(w.active("Canvas/StartEnginePanel"));
    EXPECT_EQ(w.text("Canvas/ObjectiveDialog5/Card/TitleBand/Title"), "MISSION 5");
    EXPECT_FALSE(w.text("Canvas/ObjectiveDialog5/Card/Body").empty());
    // Mission index 4 owns dialog 5. The samples are its two neighbours and both ends of the
    // range, where an index shifted by one would show up.
    for (int m : {1, 4, 6, 20}) EXPECT_FALSE(w.active("Canvas/ObjectiveDialog" + std::to_string(m))) << m;

    w.click("Canvas/ObjectiveDialog5/Card/OkBtn");
    EXPECT_FALSE(w.active("Canvas/ObjectiveDialog5"));
    EXPECT_FALSE(body.is_kinematic());
    EXPECT_TRUE(w.active("Canvas/AllControlls"));

    // The info button brings the objective back and holds the truck while it is read.
    w.click("Canvas/AllControlls/InfoBtn");
    EXPECT_TRUE(w.active("Canvas/ObjectiveDialog5"));
    EXPECT_TRUE(body.is_kinematic());
    EXPECT_FALSE(w.active("Canvas/AllControlls"));
}

TEST(MissionDrive, CountdownMissionsRunFromTheFirstFrameOthersDoNot) {
    struct Case {
        int mission;
        bool runs;
    };
    for (Case c : {Case{10, true}, Case{15, true}, Case{18, true}, Case{0, false}, Case{13, false}}) {
        SCOPED_TRACE(c.mission);
        MissionsWorld w({.mission = c.mission});
        // Kept for the missions without a countdown, whose TotalTime must not move. Mission 13
        // belongs to them although it has a clock, because the bomb counts in BombBlastTime.
        float at_start = w.gs().TotalTime;
        w.run(2.0);  // no engine start
        if (c.runs) {
            // The world has already run one frame when the test gets it, hence the extra step
            // taken off: 150 - 2 - dt.
            EXPECT_NEAR(w.gs().TotalTime, 150.0f - 2.0f - static_cast<float>(w.dt), 0.02f);
            // The text drops the fraction: a little under 148 s is two minutes and 27.98 s or so,
            // shown as "2:27". The stored int is cut the same way, to 147.
            EXPECT_EQ(w.text("Canvas/Timebar/TimeTxt"), "2:27");
            EXPECT_EQ(w.store().get_int(keys::Time), 147);
        } else {
            EXPECT_FLOAT_EQ(w.gs().TotalTime, at_start);
        }
    }
}

TEST(MissionDrive, CountdownTextAndTheLastFrames) {
    MissionsWorld w({.mission = 15});
    GamePlayScript& gs = w.gs();
    struct Shown {
        float before;
        const char* text;
    };
    // The clock is lowered before its text is written. That is why 60.01 already shows "59Sec"
    // after one frame and not "1:00". From a minute up the form is minutes and two-digit seconds,
    // so 120.5 gives "2:00".
    for (Shown s : {Shown{75.9f, "1:15"}, Shown{59.9f, "59Sec"}, Shown{60.01f, "59Sec"}, Shown{120.5f, "2:00"}}) {
        gs.TotalTime = s.before;
        w.frames(1);
        EXPECT_EQ(w.text("Canvas/Timebar/TimeTxt"), s.text) << s.before;
    }
    // Just above zero: one frame shows 0Sec below zero, the next ends the mission, once.
    gs.TotalTime = 0.01f;
    // 0.01 s is less than one step, so this frame takes the clock below zero. The text still reads
    // "0Sec", and no outcome is stored until the next frame finds the clock negative.
    w.frames(1);
    EXPECT_LT(gs.TotalTime, 0.0f);
    EXPECT_EQ(w.text("Canvas/Timebar/TimeTxt"), "0Sec");
    EXPECT_EQ(w.store().get_string(keys::GameOver), "");
    w.frames(1);
    EXPECT_FALSE(gs.isStart);
    EXPECT_EQ(w.store().get_string(keys::GameOver), "TimeUp");
    const StoredValue* time = w.store().find(keys::Time);
    ASSERT_NE(time, nullptr);
    // Time is compared as an int here, the kind of value the running countdown stores. The
    // LevelFailed and LevelComplete outcomes are compared as floats in the tests below, so the
    // type is part of the expectation.
    EXPECT_EQ(*time, StoredValue(std::int32_t{0}));
    EXPECT_EQ(w.store().get_int(keys::Earning), 0);
    EXPECT_EQ(w.store().get_int(keys::TotalBonus), 0);
    EXPECT_TRUE(w.run_until_scene("GameOver", 1.0));
    EXPECT_EQ(w.text("Canvas/Card/TitleBand/OutcomeTxt"), "Time Up");
}

// Measures two delays in a row: 0.5 s from the bomb running out to the blast, then 3.6 s from the
// blast to the stored outcome.
TEST(MissionDrive, TheBombShakesTheViewHalfASecondLaterAndFailsAfterThreeSixMore) {
    MissionsWorld w({.mission = 13});
    GamePlayScript& gs = w.gs();
    // The bomb's 90 s have already lost one step, so the fuse burns from the first frame, before
    // the engine is started.
    EXPECT_FLOAT_EQ(gs.BombBlastTime, 90.0f - static_cast<float>(w.dt));
    w.start_driving();
    Camera* cam = main_camera(w.engine());
    ASSERT_NE(cam, nullptr);
    CameraShake* shake = cam->game_object().get_component<CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FALSE(shake->enabled());

    // Shortens the fuse so that the test needn't sit through 90 s; the delays after it keep their
    // full length.
    gs.BombBlastTime = 0.3f;
    while (gs.isTimeBomb && w.now() < 10.0) w.frames(1);
    double out = w.now();
    EXPECT_EQ(w.text("Canvas/Timebar/TimeTxt"), "0Sec");
    // Two steps short of the half second, neither the shake nor the blast may have begun. The loop
    // after it finds the actual frame, with a cap so that a blast that never comes fails the test
    // instead of hanging it.
    w.run(0.5 - 2 * w.dt);
    EXPECT_FALSE(shake->enabled());
    EXPECT_FALSE(w.active("Blast"));
    while (!shake->enabled() && w.now() < out + 2.0) w.frames(1);
    EXPECT_NEAR(w.now() - out, 0.5, w.dt + 1e-9);
    EXPECT_TRUE(shake->shaking());
    EXPECT_TRUE(w.active("Blast"));
    // The blast object has to be moved to the truck when it goes off, since the truck can be
    // anywhere by then.
    EXPECT_LT(glm::length(w.obj("Blast").world_position() - gs.ActiveVehicle->world_position()), 0.5f);
    double blast = w.now();

    w.run(3.6 - 2 * w.dt);
    EXPECT_EQ(w.store().get_string(keys::GameOver), "");
    while (w.store().get_string(keys::GameOver).empty() && w.now() < blast + 6.0) w.frames(1);
    EXPECT_NEAR(w.now() - blast, 3.6, w.dt + 1e-9);
    // 0.5 + 3.6 = 4.1 s in total. Each delay may be rounded to a frame, so the sum is allowed two
    // steps.
    EXPECT_NEAR(w.now() - out, 4.1, 2 * w.dt + 1e-9);
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelFailed");
    const StoredValue* time = w.store().find(keys::Time);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(*time, StoredValue(0.0f));
    EXPECT_TRUE(w.run_until_scene("GameOver", 1.0));
    EXPECT_EQ(w.text("Canvas/Card/TitleBand/OutcomeTxt"), "Mission Failed");
}

TEST(MissionDrive, PauseStopsBothCountdownsAndTheDelayedCalls) {
    struct Case {
        int mission;
        // A pointer to member lets one loop body read TotalTime for mission 10 and BombBlastTime
        // for mission 13.
        float GamePlayScript::*clock;
    };
    for (Case c : {Case{10, &GamePlayScript::TotalTime}, Case{13, &GamePlayScript::BombBlastTime}}) {
        SCOPED_TRACE(c.mission);
        MissionsWorld w({.mission = c.mission});
        GamePlayScript& gs = w.gs();
        w.start_driving();
        w.click("Canvas/AllControlls/PauseBtn");
        EXPECT_EQ(w.engine().time().time_scale, 0.0f);
        EXPECT_TRUE(w.active("Canvas/PauseDialog"));
        EXPECT_FALSE(w.active("Canvas/AllControlls"));
        // Read after the pause click, so time that passed before the pause took hold isn't counted
        // against it.
        float held = gs.*c.clock;
        // The engine keeps ticking while time_scale is 0. Anything that counted frames or unscaled
        // time would drift from the held value here.
        w.frames(300);
        EXPECT_FLOAT_EQ(gs.*c.clock, held);
        w.click("Canvas/PauseDialog/Card/ResumeBtn");
        EXPECT_EQ(w.engine().time().time_scale, 1.0f);
        EXPECT_FALSE(w.active("Canvas/PauseDialog"));
        EXPECT_TRUE(w.active("Canvas/AllControlls"));
        w.run(1.0);
        // A second after resuming, the clock has lost about one second: it goes on from the held
        // value, with the paused frames neither added nor caught up.
        EXPECT_NEAR(gs.*c.clock, held - 1.0f, 0.05f);
    }
}

TEST(MissionDrive, PauseHoldsTheEngineStartAndTheBlastsDelays) {
    MissionsWorld w({.mission = 13});
    GamePlayScript& gs = w.gs();
    w.click("Canvas/StartEnginePanel/StartEngineBtn");
    w.run(0.4);
    // Called directly because the pause button sits in AllControlls, which stays hidden until the
    // objective is closed.
    gs.PauseClick();
    w.frames(500);
    EXPECT_FALSE(w.active("Canvas/ObjectiveDialog14"));
    gs.Resume();
    // 0.4 s before the pause and 0.4 s after it make up the 0.8 s engine start. The extra step
    // covers the frame on which the delay ends.
    w.run(0.4 + w.dt);
    EXPECT_TRUE(w.active("Canvas/ObjectiveDialog14"));
    w.click("Canvas/ObjectiveDialog14/Card/OkBtn");

    // Paused between the bomb running out and the blast, then between the blast and the fail.
    gs.BombBlastTime = 0.0f;
    // Two frames let the bomb pass zero and switch itself off, which starts the half-second delay
    // that the next pause has to hold.
    w.frames(2);
    ASSERT_FALSE(gs.isTimeBomb);
    gs.PauseClick();
    w.frames(500);
    EXPECT_FALSE(w.active("Blast"));
    gs.Resume();
    w.run(0.5);
    EXPECT_TRUE(w.active("Blast"));
    w.run(1.0);
    gs.PauseClick();
    w.frames(1000);
    EXPECT_EQ(w.scene(), "GamePlay");
    EXPECT_EQ(w.store().get_string(keys::GameOver), "");
    gs.Resume();
    // 1.0 s has run since the blast check, so 2.6 s more completes the 3.6 s, with two steps of
    // slack for rounding to frames.
    w.run(2.6 + 2 * w.dt);
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelFailed");
}

TEST(MissionDrive, DrivingOverTheFinishLineCompletesTheMissionOnce) {
    MissionsWorld w({.mission = 0});
    w.start_driving();
    // Full throttle straight down the street: the finish line is 80 m ahead.
    w.obj("Canvas/AllControlls/RaceBtn").get_component<VehicleButton>()->pressing = true;
    double t0 = w.now();
    while (w.store().get_string(keys::GameOver).empty() && w.now() < t0 + 40.0) w.frames(1);
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelComplete");
    // It got there by driving: some seconds from a standstill, and the truck stands in the line.
    EXPECT_GT(w.now() - t0, 4.0);
    glm::vec3 finish = w.obj("Missions/Mission1/Finish").world_position();
    glm::vec3 truck = w.gs().ActiveVehicle->world_position();
    // Only x and z are compared, so the height of the truck's origin doesn't matter. The 12 m
    // leave room for the truck to be stored as finished anywhere inside the line's area.
    EXPECT_LT(glm::length(glm::vec2(finish.x - truck.x, finish.z - truck.z)), 12.0f);
    const StoredValue* time = w.store().find(keys::Time);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(*time, StoredValue(20.0f));
    EXPECT_TRUE(w.obj("Missions/Mission1/Finish").get_component<MissionFinish>()->reached);
    // A fail that comes after the win (a late bomb, the last frame of a countdown) changes nothing.
    w.gs().LevelFailed();
    // Both ways of losing are called after the win, and the stored outcome must still be
    // "LevelComplete". This keeps a late timer from turning a win into a loss.
    w.gs().TimeOver();
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelComplete");
    EXPECT_TRUE(w.run_until_scene("GameOver", 1.0));
    EXPECT_EQ(w.text("Canvas/Card/TitleBand/OutcomeTxt"), "Mission Complete");
}

TEST(MissionDrive, AFailedMissionWritesItsKeysAndLoadsGameOver) {
    MissionsWorld w({.mission = 7});
    // Starts both keys at non-zero values, so the zeros read below prove that the failure wrote
    // them; an absent key could read as 0 as well.
    w.store().set_int(keys::Earning, 500);
    w.store().set_int(keys::TotalBonus, 750);
    w.gs().LevelFailed();
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelFailed");
    EXPECT_EQ(w.store().get_int(keys::Earning), 0);
    EXPECT_EQ(w.store().get_int(keys::TotalBonus), 0);
    EXPECT_EQ(*w.store().find(keys::Time), StoredValue(0.0f));
    w.gs().LevelComplete();  // too late: the fail stands
    EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelFailed");
    EXPECT_TRUE(w.run_until_scene("GameOver", 1.0));
}

TEST(MissionDrive, HandBrakeHornRestartAndHome) {
    MissionsWorld w({.mission = 1, .truck = 3});
    GamePlayScript& gs = w.gs();
    w.start_driving();
    Rigidbody& body = *w.obj("Trucks/Truck3").get_component<Rigidbody>();
    // The hand-brake button acts while a finger is on it.
    Button& hand = *w.obj("Canvas/AllControlls/HandBrakeBtn").get_component<Button>();
    hand.pressed = true;
    // The press has to pass through the script's update to reach the body: 5 and 1 while held,
    // then back to 0.05 and 0.1 on release, so a brake left on would show as drag that stays high.
    w.frames(2);
    EXPECT_FLOAT_EQ(body.drag, 5.0f);
    EXPECT_FLOAT_EQ(body.angular_drag, 1.0f);
    hand.pressed = false;
    w.frames(2);
    EXPECT_FLOAT_EQ(body.drag, 0.05f);
    EXPECT_FLOAT_EQ(body.angular_drag, 0.1f);
    w.played.clear();
    w.click("Canvas/AllControlls/HornBtn");
    EXPECT_EQ(w.played, std::vector<std::string>{"horn"});

    struct Leave {
        const char* button;
        const char* scene;
    };
    for (Leave l : {Leave{"RestartBtn", "GamePlay"}, Leave{"HomeBtn", "MainMenu"}}) {
        SCOPED_TRACE(l.button);
        // Each button gets its own world, because leaving replaces the scene and with it the
        // script and canvas being tested.
        MissionsWorld v({.mission = 1});
        v.start_driving();
        v.click("Canvas/AllControlls/PauseBtn");
        v.click(std::string("Canvas/PauseDialog/Card/") + l.button);
        // Time must run again at the click, not after the load: the pause tests show delayed calls
        // standing still at scale 0, so the 2.5 s wait for the new scene would otherwise never
        // end.
        EXPECT_EQ(v.engine().time().time_scale, 1.0f);
        EXPECT_FALSE(v.active("Canvas/PauseDialog"));
        EXPECT_TRUE(v.active("Canvas/LoadingPanel"));
        GamePlayScript* before = &v.gs();
        v.run(2.5 - 2 * v.dt);
        EXPECT_EQ(v.scene(), "GamePlay");
        // Just before the wait is over the old script is still the live one. After the reload its
        // address serves only for comparison, and the new script is reached through
        // GamePlayScript::instance.
        EXPECT_EQ(&v.gs(), before);
        v.frames(3);
        if (std::string(l.scene) == "GamePlay") {
            EXPECT_NE(GamePlayScript::instance.get(), before);  // a fresh drive of the same mission
            ASSERT_TRUE(GamePlayScript::instance);
            EXPECT_EQ(GamePlayScript::instance->LevelIndex, 1);
        } else {
            EXPECT_EQ(v.scene(), "MainMenu");
        }
    }
}

}  // namespace
