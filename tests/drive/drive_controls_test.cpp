// The shipped drive's horn, reversing beeper and previous song, through a finger on its buttons as
// the desktop and the phone deliver it: the horn sounds for as long as it is held, the beeper
// while the truck backs up in any steering mode, and the songs step back round the list.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drive/gameplay_manager.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/audio.h"
#include "platform/input_router.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// The second level (the first opens with its cutscene), engine started, truck standing.
struct ShippedDrive : GameFixture {
    explicit ShippedDrive(int control = 0) {
        run_until(3.5);  // the splash starts the advert gateway the drive uses
        store().set_int(tg::keys::LevelIndex, 1);
        store().set_int(tg::keys::ControlIndex, control);
        engine().load_scene("GamePlay");
        auto r = std::make_shared<tg::InputRouter>(engine());
        router = r;
        engine().add_frame_hook(tg::FramePhase::Events, [r] { r->begin_frame(); });
        frames(3);
        tap("Canvas/AllControls/StartEngineBtn");
        run(1.5);
    }
    tg::GamePlayManager& gm() { return *tg::GamePlayManager::instance; }
    tg::GameObject& obj(const std::string& path) {
        tg::GameObject* o = engine().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    glm::vec2 centre(const std::string& path) { return tg::layout_rect(obj(path)).center(); }
    void tap(const std::string& path) {
        auto* b = obj(path).get_component<tg::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(tg::tap_button(engine(), *b)) << path << " is covered or hidden";
    }
    void finger_down(const std::string& path) { router->pointer_down(1, centre(path)); }
    void finger_up(const std::string& path) { router->pointer_up(1, centre(path)); }
    void run(double seconds) { run_until(engine().time().time + seconds); }
    // Runs until `done` or `limit` seconds have passed; true when it came.
    bool run_until_true(const std::function<bool()>& done, double limit) {
        for (double end = engine().time().time + limit; engine().time().time < end; frames(1))
            if (done()) return true;
        return done();
    }
    tg::AudioSource& horn() { return *gm().Horn; }
    tg::AudioSource& beeper() { return *gm().ReverseSound; }
    tg::VehicleController& truck() { return *gm().truck(); }
    std::shared_ptr<tg::InputRouter> router;
};

constexpr const char* kHorn = "Canvas/AllControls/HornBtn";
constexpr const char* kBrake = "Canvas/AllControls/BrakeBtn";
constexpr const char* kGo = "Canvas/AllControls/RaceBtn";

TEST(DriveHorn, SoundsForAsLongAsItIsHeldAndStopsWhenLetGoOrTakenAway) {
    ShippedDrive d;
    // What ends the hold, and whether the horn is heard again after it.
    const struct {
        const char* name;
        std::function<void(ShippedDrive&)> end;
    } cases[] = {
        {"the finger lifts", [](ShippedDrive& s) { s.finger_up(kHorn); }},
        {"the finger slides off", [](ShippedDrive& s) { s.router->pointer_move(1, s.centre(kHorn) + glm::vec2(0, 300)); }},
        {"the drive pauses", [](ShippedDrive& s) { s.gm().PauseClick(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.finger_down(kHorn);
        d.frames(1);
        EXPECT_TRUE(d.horn().is_playing()) << "sounds as the finger goes down";
        d.run(2.0);  // more than twice the clip
        EXPECT_TRUE(d.horn().is_playing()) << "still sounding while held";
        c.end(d);
        d.frames(2);
        EXPECT_FALSE(d.horn().is_playing());
        d.finger_up(kHorn);
        d.frames(2);
        if (d.gm().PausePanel->active_self()) d.gm().Resume();
        d.run(0.5);
        EXPECT_FALSE(d.horn().is_playing()) << "no second blow after the hold ended";
    }
}

TEST(DriveHorn, ItsKeyGivesAShortBlowThatAFingerCanHoldOn) {
    ShippedDrive d;
    d.router->key("H");
    d.frames(1);
    EXPECT_TRUE(d.horn().is_playing());
    d.run(0.3);
    EXPECT_TRUE(d.horn().is_playing());
    d.run(0.4);
    EXPECT_FALSE(d.horn().is_playing()) << "a tap's blow lasts half a second";
    // A finger that comes down during the key's blow keeps it going until it lifts.
    d.router->key("H");
    d.frames(2);
    d.finger_down(kHorn);
    d.run(1.5);
    EXPECT_TRUE(d.horn().is_playing());
    d.finger_up(kHorn);
    d.frames(2);
    EXPECT_FALSE(d.horn().is_playing());
}

// Backs up on the brake (held at a stand it reverses) until the truck goes backwards at 1 m/s.
void back_up(ShippedDrive& d) {
    d.finger_down(kBrake);
    ASSERT_TRUE(d.run_until_true([&] { return d.truck().speed() < -1.0f; }, 15.0)) << "the truck did not back up";
    EXPECT_EQ(d.truck().current_gear, -1);
    EXPECT_TRUE(d.beeper().is_playing()) << "beeps while backing up";
}

TEST(DriveReverseBeeper, BeepsWhileBackingUpInEverySteeringModeAndStopsWithTheTruck) {
    const struct {
        int control;
        tg::SteeringMode mode;
    } modes[] = {{0, tg::SteeringMode::Wheel}, {1, tg::SteeringMode::Buttons}, {2, tg::SteeringMode::Tilt}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.control);
        ShippedDrive d(m.control);
        ASSERT_EQ(d.engine().steering().mode, m.mode);
        EXPECT_FALSE(d.beeper().is_playing()) << "silent at the start";

        // Let go: the truck rolls to a stand and the beeper stops with it.
        back_up(d);
        d.finger_up(kBrake);
        ASSERT_TRUE(d.run_until_true([&] { return std::abs(d.truck().speed()) < 0.05f; }, 30.0));
        d.frames(2);
        EXPECT_FALSE(d.beeper().is_playing()) << "stops when the truck stands";

        // GO while backing: the truck stops, drives forward, and the beeper is quiet.
        back_up(d);
        d.finger_up(kBrake);
        d.finger_down(kGo);
        ASSERT_TRUE(d.run_until_true([&] { return d.truck().speed() > 0.5f; }, 20.0));
        EXPECT_FALSE(d.beeper().is_playing()) << "quiet going forward";
        d.finger_up(kGo);
        ASSERT_TRUE(d.run_until_true([&] { return std::abs(d.truck().speed()) < 0.05f; }, 30.0));

        // Pause while backing: quiet while the game stands.
        back_up(d);
        d.gm().PauseClick();
        d.frames(2);
        EXPECT_FALSE(d.beeper().is_playing()) << "quiet during the pause";
        d.finger_up(kBrake);
    }
}

TEST(DriveMusic, PreviousSongStepsBackRoundTheListBesideNextSong) {
    ShippedDrive d;
    auto clip = [&] { return d.gm().MusicSound->clip; };
    const auto& tracks = d.gm().GpMusic;
    ASSERT_EQ(tracks.size(), 3u);
    // (button, track then playing, index kept): back from the first wraps to the last.
    const struct {
        const char* button;
        int track;
        int index;
    } steps[] = {
        {"Canvas/AllControls/NextMusicBtn", 1, 1},
        {"Canvas/AllControls/NextMusicBtn", 2, -1},
        {"Canvas/AllControls/PrevMusicBtn", 2, 0},
        {"Canvas/AllControls/NextMusicBtn", 1, 1},
        {"Canvas/AllControls/PrevMusicBtn", 0, 0},
        {"Canvas/AllControls/PrevMusicBtn", 2, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        d.tap(s.button);
        EXPECT_EQ(clip(), tracks[static_cast<std::size_t>(s.track)]);
        EXPECT_TRUE(d.gm().MusicSound->is_playing());
        EXPECT_EQ(d.gm().index, s.index);
    }
    // The two sit side by side on one row, as round buttons of the edge's size.
    tg::Rect prev = tg::layout_rect(d.obj("Canvas/AllControls/PrevMusicBtn"));
    tg::Rect next = tg::layout_rect(d.obj("Canvas/AllControls/NextMusicBtn"));
    EXPECT_FLOAT_EQ(prev.min.y, next.min.y);
    EXPECT_EQ(prev.size(), next.size());
    EXPECT_GE(next.min.x - prev.max.x, 24.0f);
    EXPECT_LE(next.min.x - prev.max.x, 32.0f);
}

}  // namespace
}  // namespace tgtest
