// The delivery drive's manager through the engine: set-up, countdown, complete, fail and the
// in-drive buttons.
#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "kits/vehicle/follow_camera.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/save_store.h"
#include "state/keys.h"

namespace tgtest {
namespace {

using tg::GamePlayManager;
namespace keys = tg::keys;

// Fractions are cut off, not rounded: 59.9 s stays "59Sec" and 60.2 s is "1:00". From a minute on,
// the seconds are padded to two digits, so 125 s is 2 x 60 + 5 and reads "2:05".
TEST(Countdown, TextBelowAMinuteInSecondsAndMinutesWithTwoDigitsAbove) {
    struct Case {
        float left;
        const char* shown;
    } cases[] = {{45.5f, "45Sec"}, {59.9f, "59Sec"}, {60.2f, "1:00"}, {125.0f, "2:05"}, {0.4f, "0Sec"}, {600.0f, "10:00"}};
    for (auto& c : cases) EXPECT_EQ(GamePlayManager::countdown_text(c.left), c.shown) << c.left;
}

TEST(Countdown, StandsStillUntilTheEngineStartsThenRunsAndWritesTheSavedTime) {
    DriveWorld w;
    EXPECT_FALSE(w.gm().isStart);
    w.run(3.0);
    EXPECT_FLOAT_EQ(w.gm().TotalTime, 120.0f) << "a level left untouched never counts down";
    w.gm().StartEngineClick();
    w.run(2.5);
    // 120 s less 2.5 s is 117.5 s. The text and the saved value both drop the half second: 117 s
    // is saved, and 117 - 60 = 57 gives "1:57".
    EXPECT_NEAR(w.gm().TotalTime, 117.5f, 0.05f);
    EXPECT_EQ(w.text("Canvas/Time"), "1:57");
    EXPECT_EQ(w.store.get_int(keys::Time), 117);
    w.run(1.0);
    EXPECT_TRUE(w.played_clip("music_drive1")) << "the music starts a second after the engine";
}

TEST(LevelStart, PlacesTheChosenTruckAtItsLevelsStartWithItsCameraAndShowsTheLevelNumber) {
    DriveWorld::Setup s;
    // Levels and trucks are counted from 0, while the player sees them from 1, so level 1 must
    // show as "2" on the canvas.
    s.level = 1;
    s.truck = 1;
    DriveWorld w(s);
    EXPECT_TRUE(w.active("Trucks/Truck1"));
    EXPECT_FALSE(w.active("Trucks/Truck0"));
    EXPECT_TRUE(w.active("Levels/Level1"));
    EXPECT_FALSE(w.active("Levels/Level0"));
    EXPECT_TRUE(w.active("Environment"));
    glm::vec3 p = w.obj("Trucks/Truck1").world_position();
    EXPECT_NEAR(p.x, 40.0f, 0.5f);
    EXPECT_NEAR(p.z, 0.0f, 0.5f);
    EXPECT_EQ(w.text("Canvas/LevelNo"), "2");
    EXPECT_FLOAT_EQ(w.gm().TotalTime, 90.0f);
    auto* cam = w.obj("Rig").get_component<tg::FollowCamera>();
    EXPECT_FLOAT_EQ(cam->distance, 18.2f) << "the slot in the truck list decides, not the model";
    EXPECT_FLOAT_EQ(cam->height, 6.0f);
}

// The saved number picks the mode at the start, and the switch steps 0, 1, 2 and back to 0. A
// switch holds for this drive only: the store must still have the old number afterwards.
TEST(LevelStart, TheSavedSteeringModeAppliesAndTheSwitchCyclesOnWithoutSaving) {
    struct Case {
        int saved;
        tg::SteeringMode start, after_switch;
    } cases[] = {{0, tg::SteeringMode::Wheel, tg::SteeringMode::Buttons},
                 {1, tg::SteeringMode::Buttons, tg::SteeringMode::Tilt},
                 {2, tg::SteeringMode::Tilt, tg::SteeringMode::Wheel}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.saved);
        DriveWorld::Setup s;
        s.control = c.saved;
        DriveWorld w(s);
        EXPECT_EQ(w.engine->steering().mode, c.start);
        w.gm().SwitchControlls();
        EXPECT_EQ(w.engine->steering().mode, c.after_switch);
        EXPECT_EQ(w.store.get_int(keys::ControlIndex), c.saved);
    }
}

TEST(LevelStart, NoTrafficIntensityRemovesTheTrafficSystem) {
    // Only 0 turns the traffic object off; 2 stands for an intensity that keeps it.
    for (int traffic : {0, 2}) {
        DriveWorld::Setup s;
        s.traffic = traffic;
        DriveWorld w(s);
        EXPECT_EQ(w.active("Traffic"), traffic != 0) << traffic;
    }
}

// This drive has two levels and two trucks, so the highest valid index is 1, and both 7 and 5 come
// down to it. The clamp works on the manager's own copy and logs what it did; writing it back
// would lose the player's saved progress.
TEST(LevelStart, ASavedLevelOrTruckBeyondTheDrivesIsClampedWithOneLine) {
    DriveWorld::Setup s;
    s.level = 7;
    s.truck = 5;
    DriveWorld w(s);
    EXPECT_EQ(w.gm().LevelIndex, 1);
    EXPECT_TRUE(w.active("Levels/Level1"));
    EXPECT_TRUE(w.active("Trucks/Truck1"));
    EXPECT_TRUE(w.logged("Saved level 7 is outside the drive's 2, using 1"));
    EXPECT_TRUE(w.logged("Saved truck 5 is outside the drive's 2, using 1"));
    EXPECT_EQ(w.store.get_int(keys::LevelIndex), 7) << "the saved value is left as it was";
}

TEST(LevelFail, TimeRunningOutFailsOnceWithTheFadeAtOnceAndThePanelTwoSecondsLater) {
    DriveWorld w;
    w.store.set_int(keys::Coin, 100);
    w.gm().StartEngineClick();
    // Cut to one second after the engine start, so the countdown runs out by itself through the
    // normal path instead of LevelFail being called directly.
    w.gm().TotalTime = 1.0f;
    double t0 = w.now();
    while (w.gm().isStart && w.now() < t0 + 3.0) w.frames(1);
    // The loop above goes frame by frame to catch the moment of failure, and gives up after 3 s.
    // Without a failure in that time, failed_at would mean nothing, so the test stops here.
    ASSERT_FALSE(w.gm().isStart);
    double failed_at = w.now();
    EXPECT_GT(failed_at, t0 + 1.0);
    EXPECT_EQ(w.text("Canvas/Time"), "0Sec");
    EXPECT_TRUE(w.played_clip("fail"));
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 0.0f);
    EXPECT_TRUE(w.active("Canvas/FadePanel"));
    EXPECT_FALSE(w.active("Canvas/FailPanel"));
    EXPECT_FALSE(w.gm().truck()->engine_running);
    // Checks at 1.9 s and 2.05 s close in on the two second delay from both sides: the fade panel
    // is up at once, the fail panel only after it.
    w.run_until(failed_at + 1.9);
    EXPECT_FALSE(w.active("Canvas/FailPanel"));
    w.run_until(failed_at + 2.05);
    EXPECT_TRUE(w.active("Canvas/FailPanel"));
    // Five more seconds at zero give a repeated failure time to show itself; the count must still
    // be 1.
    w.run(5.0);
    EXPECT_EQ(w.analytics.count("leve_fail_0"), 1);
    EXPECT_EQ(w.store.get_int(keys::Coin), 100) << "a failure pays nothing";
    EXPECT_EQ(w.store.get_int(keys::LevelUnlocked), 0);
}

// The level just delivered is compared with the furthest one unlocked. Level 1 with 1 unlocked
// moves the mark to 2 and writes BuyLevel2; level 0 with 2 unlocked leaves the mark alone and
// writes no key. The pay is the same in each case, a replay included.
TEST(LevelComplete, PaysSevenFiftyAndUnlocksOnlyWhenTheFurthestLevelWasDelivered) {
    struct Case {
        const char* what;
        int level, unlocked;
        int unlocked_after;
        const char* buy_key;  // written to 1, or none
    } cases[] = {{"first level, furthest", 0, 0, 1, "BuyLevel1"},
                 {"second level, furthest", 1, 1, 2, "BuyLevel2"},
                 {"a replay of level 0", 0, 2, 2, nullptr}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveWorld::Setup s;
        s.level = c.level;
        s.unlocked = c.unlocked;
        DriveWorld w(s);
        w.store.set_int(keys::Coin, 40);
        w.gm().LevelCompleted();
        w.frames(2);
        // 40 coins plus 750 of pay. The 750 is the 250 and the 500 that the panel shows as two
        // separate amounts below.
        EXPECT_EQ(w.store.get_int(keys::Coin), 790);
        EXPECT_EQ(w.store.get_int(keys::LevelUnlocked), c.unlocked_after);
        if (c.buy_key) EXPECT_EQ(w.store.get_int(c.buy_key), 1);
        // No other level may be opened on the side. The lookup uses find because it tells a key
        // that was never written from one that holds 0.
        for (int i = 0; i <= 5; ++i)
            if (!c.buy_key || keys::indexed(keys::BuyLevel, i) != c.buy_key)
                EXPECT_EQ(w.store.find(keys::indexed(keys::BuyLevel, i)), nullptr) << i;
        EXPECT_TRUE(w.active("Canvas/CompletePanel"));
        EXPECT_EQ(w.text("Canvas/LevelEarning"), "250");
        EXPECT_EQ(w.text("Canvas/TotalEarning"), "500");
        EXPECT_EQ(w.gm().TotalBonus, 750);
        EXPECT_TRUE(w.played_clip("complete"));
        EXPECT_FALSE(w.gm().truck()->engine_running);
        EXPECT_EQ(w.analytics.count("level_complete_" + std::to_string(c.level)), 1);
    }
}

TEST(LevelComplete, NoAnalyticsWithoutANetworkButThePayStands) {
    DriveWorld w;
    // The network goes away before the level completes, since the manager reports the event as
    // part of completing. Coins are kept locally and do not depend on it.
    w.device.network_reachable = false;
    w.gm().LevelCompleted();
    w.frames(2);
    EXPECT_EQ(w.analytics.count("level_complete_0"), 0);
    EXPECT_EQ(w.store.get_int(keys::Coin), 750);
}

TEST(Pause, FreezesTheTruckAndTheCountdownAndResumeGoesOnFromThere) {
    DriveWorld w;
    w.gm().StartEngineClick();
    w.run(1.5);
    w.gm().PauseClick();
    // Read after the pause, so it is the value that must stay frozen and from which the countdown
    // later goes on.
    float left = w.gm().TotalTime;
    glm::vec3 at = w.obj("Trucks/Truck0").world_position();
    EXPECT_EQ(w.engine->time().time_scale, 0.0f);
    EXPECT_TRUE(w.active("Canvas/PausePanel"));
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 0.0f);
    EXPECT_TRUE(w.truck_body().is_kinematic());
    EXPECT_EQ(w.analytics.count("level_pause_0"), 1);
    // 200 frames pass with the time scale at 0. The comparison is exact, as even a tiny step per
    // frame would mean the countdown still runs.
    w.frames(200);
    EXPECT_EQ(w.gm().TotalTime, left);
    w.gm().Resume();
    EXPECT_EQ(w.engine->time().time_scale, 1.0f);
    EXPECT_FALSE(w.active("Canvas/PausePanel"));
    EXPECT_TRUE(w.active("Canvas/AllControls"));
    EXPECT_EQ(w.minimap_alpha(), 1.0f);
    EXPECT_FALSE(w.truck_body().is_kinematic());
    glm::vec3 now = w.obj("Trucks/Truck0").world_position();
    EXPECT_NEAR(glm::length(now - at), 0.0f, 0.05f);
    w.run(1.0);
    EXPECT_NEAR(w.gm().TotalTime, left - 1.0f, 0.05f);
}

TEST(Pause, ResumeGivesTheTruckBackTheSpeedItHad) {
    DriveWorld w;
    // Touching the cargo freezes the truck for its coupling, which would spoil a test about speed,
    // so the truck drives the other way.
    w.face_away_from_cargo();
    w.gm().StartEngineClick();
    w.engine->input().driving.throttle = 1.0f;
    tg::VehicleController& truck = *w.gm().truck();
    w.run(8.0);
    float before = truck.speed_kmh;
    ASSERT_GT(before, 25.0f);
    w.gm().PauseClick();
    w.frames(100);
    // The throttle is let go during the pause. Any speed after Resume must then be the speed from
    // before it, given back to the body, and not fresh acceleration.
    w.engine->input().driving.throttle = 0.0f;
    w.gm().Resume();
    w.frames(2);
    EXPECT_NEAR(truck.speed_kmh, before, 2.0f);
    glm::vec3 at = w.obj("Trucks/Truck0").world_position();
    w.run(1.0);
    // 25 km/h is about 6.9 m/s, so a truck that kept its speed covers well over 5 m in a second
    // even while it slows down.
    EXPECT_GT(glm::length(w.obj("Trucks/Truck0").world_position() - at), 5.0f) << "it rolls on";
}

// Pause and coupling both make the body kinematic. Resume may only undo the freeze that the pause
// made: here the truck was already frozen, so it must stay so until the coupling itself releases
// it, at the latest 9.5 s after the touch.
TEST(Pause, ATruckFrozenForItsCouplingStaysFrozenAfterAResume) {
    DriveWorld w;
    w.gm().StartEngineClick();
    w.touch("Cargo");
    w.run(2.0);
    w.gm().PauseClick();
    w.gm().Resume();
    EXPECT_TRUE(w.truck_body().is_kinematic());
    w.run(7.5);
    EXPECT_FALSE(w.truck_body().is_kinematic()) << "the coupling lets it go";
}

TEST(Pause, ResumingBeforeTheEngineStartedStartsTheCountdown) {
    DriveWorld w;
    w.gm().PauseClick();
    w.gm().Resume();
    w.run(1.0);
    EXPECT_NEAR(w.gm().TotalTime, 119.0f, 0.05f);
}

// The four ways out share one pattern: the loading panel at once, an interstitial after two
// seconds, then the scene. Next also raises the saved level by one, from 0 to 1, while restart and
// home leave it alone. After level 4 it saves 5 and goes to the menu instead of another drive.
TEST(LeavingTheDrive, RestartAndHomeFromPauseLoadAfterFourSecondsAndNextAfterThree) {
    struct Case {
        const char* what;
        int level;
        void (GamePlayManager::*button)();
        bool from_pause;
        double seconds;
        const char* scene;
        int level_after;
    } cases[] = {{"restart", 1, &GamePlayManager::Restart, true, 4.0, "GamePlay", 1},
                 {"home", 0, &GamePlayManager::Home, true, 4.0, "MainMenu", 0},
                 {"next", 0, &GamePlayManager::NextClick, false, 3.0, "GamePlay", 1},
                 {"next after the fifth level", 4, &GamePlayManager::NextClick, false, 3.0, "MainMenu", 5}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveWorld::Setup s;
        s.level = c.level;
        DriveWorld w(s);
        if (c.from_pause) w.gm().PauseClick();
        double t = w.now();
        (w.gm().*c.button)();
        // A pause leaves the time scale at 0, so the buttons pressed from the pause panel have to
        // set it back to 1 themselves.
        EXPECT_EQ(w.engine->time().time_scale, 1.0f);
        EXPECT_TRUE(w.active("Canvas/LoadingPanel"));
        EXPECT_FALSE(w.active("Canvas/PausePanel"));
        // One frame short of two seconds there must be no advert yet; the next check, 0.1 s past
        // the mark, must find one.
        w.run_until(t + 2.0 - w.dt);
        EXPECT_TRUE(w.network.shown() == nullptr);
        w.run_until(t + 2.1);
        EXPECT_NE(w.network.shown(), nullptr) << "one interstitial two seconds after the button";
        // Just before the end the old scene is still up and the bar nearly full: 3.95 of 4 s is
        // 98.75 percent and 2.95 of 3 s is 98.3, so 98 and 99 are both accepted.
        w.run_until(t + c.seconds - 0.05);
        EXPECT_EQ(w.engine->active_scene_name(), "GamePlay");
        std::string bar = w.text("Canvas/LoadingPanel/Text");
        EXPECT_TRUE(bar == "98%" || bar == "99%") << bar;
        w.run_until(t + c.seconds + 0.3);
        EXPECT_EQ(w.engine->active_scene_name(), c.scene);
        EXPECT_EQ(w.store.get_int(keys::LevelIndex), c.level_after);
        if (std::string(c.scene) == "GamePlay") {
            // Restart and next load a scene with the same name as the one they leave, so the name
            // alone says little. For next, the new level's root being active shows that the drive
            // was really built again.
            w.run(0.2);
            EXPECT_TRUE(w.active("Levels/Level" + std::to_string(c.level_after)));
        }
    }
}

TEST(Buttons, CameraCyclesThirdOrbitWithAHintFirstTopAndBack) {
    DriveWorld w;
    auto* cam = w.obj("Rig").get_component<tg::FollowCamera>();
    using V = tg::CameraView;
    // Four views in a ring: the fifth press is back at the first. The hint belongs to the orbit
    // view alone, so it must be off after the other presses.
    const V expected[] = {V::ThirdPerson, V::ThirdPersonOrbit, V::FirstPerson, V::TopView, V::ThirdPerson};
    for (int i = 0; i < 5; ++i) {
        w.gm().switchCameraFunction();
        EXPECT_EQ(cam->camera_view(), expected[i]) << i;
        EXPECT_EQ(w.active("Canvas/RotateSprite"), i == 1) << i;
        if (i == 1) {
            w.run(0.95);
            EXPECT_TRUE(w.active("Canvas/RotateSprite"));
            w.run(0.1);
            EXPECT_FALSE(w.active("Canvas/RotateSprite")) << "the orbit hint shows for 1 s";
        }
    }
    // cameraPosition counts from 1 and holds the view for the next press. The fifth press showed
    // view 1 again and left 2, the orbit.
    EXPECT_EQ(w.gm().cameraPosition, 2);
}

// The index is stepped first and then played, and playing the last track through Next leaves it at
// -1 so that the following step lands on 0. From 0 the presses therefore give 1, 2, 0, 1.
TEST(Buttons, MusicNextAndPreviousWalkTheThreeTracks) {
    DriveWorld w;
    const char* tracks[] = {"music_drive1", "music_drive2", "music_menu"};
    auto clip = [&] { return w.obj("Audio/Music").get_component<tg::AudioSource>()->clip; };
    // Next from a fresh start: 1, 2, 0, 1.
    const int next_seq[] = {1, 2, 0, 1};
    for (int t : next_seq) {
        w.gm().NextMusic();
        EXPECT_EQ(clip(), tracks[t]);
    }
    w.gm().NextMusic();  // track 2; the index is now -1
    EXPECT_EQ(w.gm().index, -1);
    // Previous after track 2 from the next button: -1 - 1 wraps to 2 and stores 0.
    w.gm().PrevMusic();
    EXPECT_EQ(clip(), tracks[2]);
    EXPECT_EQ(w.gm().index, 0);
    // 0 - 1 is below the first track, so it wraps to 2 and stores 0 once more; Previous stays on
    // this track however often it is pressed from here.
    w.gm().PrevMusic();
    EXPECT_EQ(clip(), tracks[2]) << "the stored 0 leads back to track 2 again";
    // Next goes by the stored 0 and not by the track being heard, so 0 + 1 plays track 1.
    w.gm().NextMusic();
    EXPECT_EQ(clip(), tracks[1]);
}

TEST(Buttons, TheEngineStartAfterTheLastTrackPlaysTheFirst) {
    DriveWorld w;
    // The value that Next leaves behind after the last track. It is no valid position in the track
    // list, so the engine start has to turn it into track 0 before it plays, a second later.
    w.gm().index = -1;
    w.gm().StartEngineClick();
    w.run(1.1);
    EXPECT_EQ(w.obj("Audio/Music").get_component<tg::AudioSource>()->clip, "music_drive1");
}

TEST(Buttons, PlayAndPauseMusicSwapTheirButtons) {
    DriveWorld w;
    auto* music = w.obj("Audio/Music").get_component<tg::AudioSource>();
    w.gm().PlayMusic();
    EXPECT_TRUE(music->is_playing());
    // The button left showing names the state just entered, not what a press would do next: Play
    // stays visible while music plays, Pause while it is paused.
    EXPECT_TRUE(w.active("Canvas/PlayMusicBtn"));
    EXPECT_FALSE(w.active("Canvas/PauseMusicBtn"));
    w.gm().PauseMusic();
    EXPECT_TRUE(music->is_paused());
    EXPECT_FALSE(w.active("Canvas/PlayMusicBtn"));
    EXPECT_TRUE(w.active("Canvas/PauseMusicBtn"));
}

// Cruise works by holding the Race button down through its pressing flag, so it drives the truck
// along the same path as a finger on the pedal. Turning it off must clear that flag, or the truck
// would go on accelerating.
TEST(Buttons, CruiseHoldsTheAcceleratorAndCruiseOffAlwaysBrakesAudibly) {
    DriveWorld w;
    auto* race = w.obj("Canvas/AllControls/Race").get_component<tg::VehicleButton>();
    w.gm().DisableCruis();
    EXPECT_TRUE(w.played_clip("brake")) << "also when cruise was not on";
    w.gm().StartEngineClick();
    w.gm().EnableCruis();
    EXPECT_TRUE(race->pressing);
    w.run(3.0);
    EXPECT_GT(w.gm().truck()->speed_kmh, 5.0f);
    w.gm().DisableCruis();
    EXPECT_FALSE(race->pressing);
}

TEST(Buttons, BrakeDragAndHornAndReverseSounds) {
    DriveWorld w;
    w.gm().BrakeDown();
    // The brake button adds drag to the body on top of any braking by the wheels. BrakeUp must
    // bring back the rolling value of 0.022, or the truck would stay slowed after the button is
    // let go.
    EXPECT_FLOAT_EQ(w.truck_body().drag, 0.3f);
    w.gm().BrakeUp();
    EXPECT_FLOAT_EQ(w.truck_body().drag, 0.022f);
    auto* horn = w.obj("Audio/Horn").get_component<tg::AudioSource>();
    w.gm().BusHornPlay();
    EXPECT_TRUE(horn->is_playing());
    w.gm().BusHornStop();
    EXPECT_FALSE(horn->is_playing());
    auto* rev = w.obj("Audio/Reverse").get_component<tg::AudioSource>();
    w.gm().ReverseSoundPlay();
    EXPECT_TRUE(rev->is_playing());
    w.gm().ReverseSoundStop();
    EXPECT_FALSE(rev->is_playing());
}

}  // namespace
}  // namespace tgtest
