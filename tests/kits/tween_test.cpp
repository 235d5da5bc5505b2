// The tween kit's pulse: play, rewind and kill, its clock, and how it grows what it draws.
#include <gtest/gtest.h>

#include "kits/tween.h"
#include "scenes/scene_loader.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// AUTO is a placeholder that is not valid JSON, so each user must replace it with true or false
// before loading. The pulse takes 0.5 s to grow and 0.5 s to shrink, a cycle of 1 s. Label lies on
// the pulsing button, while Other is its sibling and must stay unaffected.
constexpr const char* kScene = R"({"name": "T", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [100, 200], "size": [400, 100]},
     "components": [{"type": "Image"}, {"type": "Tween", "scaleTo": 1.1, "duration": 0.5, "autoPlay": AUTO}],
     "children": [{"name": "Label", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [0, 0], "size": [200, 100]},
                   "components": [{"type": "Text", "text": "PLAY"}]}]},
    {"name": "Other", "rect": {"anchor": [0, 0], "pivot": [0, 0], "pos": [600, 200], "size": [100, 100]}}]}]})";

// Each test gets a fresh engine and has to call load before the accessors, which look the objects
// up by path and dereference the result unchecked.
class TweenPulse : public ::testing::Test {
protected:
    EngineFixture f;
    void load(bool auto_play = true) {
        std::string s = kScene;
        s.replace(s.find("AUTO"), 4, auto_play ? "true" : "false");
        f.load(s);
        f.frames(1);
    }
    tg::GameObject& play_button() { return *f.engine->find("Canvas/Play"); }
    tg::Tween& tween() { return *play_button().get_component<tg::Tween>(); }
    // Adding 0.5 rounds to the nearest frame, so a quotient such as 28.9999 still runs 29 frames.
    void run(double seconds) { f.frames(static_cast<int>(seconds / f.dt + 0.5)); }
};

TEST_F(TweenPulse, GrowsEasedToItsSizeAndBackEachDuration) {
    load();
    tg::Tween& t = tween();
    ASSERT_TRUE(t.is_playing()) << "it plays once shown";
    // The expected scales follow a cosine ease: at 0.1 s, a fifth of the way up, (1 - cos(0.2 pi))
    // / 2 = 0.0955, and a tenth of that is added to 1. The way down mirrors it, so 0.25 s and 0.75
    // s agree.
    struct Case {
        float elapsed, scale;
    } cases[] = {{0.0f, 1.0f}, {0.1f, 1.0095492f}, {0.25f, 1.05f}, {0.5f, 1.1f}, {0.75f, 1.05f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        t.rewind();
        // The engine's frames bring it there: 1 frame of 0.01 s per hundredth.
        run(c.elapsed);
        // At a full cycle the clock may read just under 1 or already have wrapped to 0. The scale
        // is 1 on both sides, so it alone is checked there.
        if (c.elapsed < 1.0f) EXPECT_NEAR(t.elapsed(), c.elapsed, 1e-4);
        EXPECT_NEAR(t.scale(), c.scale, 1e-4);
    }
    // It goes on: after several pulses it is still within one.
    run(3.3);
    EXPECT_TRUE(t.is_playing());
    EXPECT_LT(t.elapsed(), 1.0f);
}

TEST_F(TweenPulse, RewindGoesBackToRestAndKeepsPlaying) {
    load();
    run(0.3);
    tween().rewind();
    EXPECT_FLOAT_EQ(tween().scale(), 1.0f);
    EXPECT_TRUE(tween().is_playing());
    // Counted from rest, 0.25 s is halfway up. Had the clock gone on from 0.3 s, it would stand at
    // 0.55 s with a scale near 1.098.
    run(0.25);
    EXPECT_NEAR(tween().scale(), 1.05f, 1e-4);
}

TEST_F(TweenPulse, KillStopsAtRestUntilItPlaysOrIsShownAgain) {
    load();
    run(0.3);
    tween().kill();
    EXPECT_TRUE(tween().is_killed());
    EXPECT_FALSE(tween().is_playing());
    EXPECT_FLOAT_EQ(tween().scale(), 1.0f);
    // Time passes here to show that a killed pulse is stopped, not merely set back to rest.
    run(0.2);
    EXPECT_FLOAT_EQ(tween().scale(), 1.0f);
    tween().rewind();
    EXPECT_FALSE(tween().is_playing()) << "a killed pulse does not come back by a rewind";
    tween().play();
    EXPECT_TRUE(tween().is_playing());
    run(0.25);
    EXPECT_NEAR(tween().scale(), 1.05f, 1e-4) << "played again from rest";

    tween().kill();
    play_button().set_active(false);
    play_button().set_active(true);
    // No frame runs after the switch, so the restart from zero must come from set_active itself.
    EXPECT_TRUE(tween().is_playing()) << "shown again, it asks for a tap again";
    EXPECT_FLOAT_EQ(tween().elapsed(), 0.0f);
}

TEST_F(TweenPulse, WithoutAutoPlayItWaitsForPlayAndStandsStillWhileTimeDoes) {
    load(false);
    EXPECT_FALSE(tween().is_playing());
    run(0.2);
    EXPECT_FLOAT_EQ(tween().scale(), 1.0f);
    tween().play();
    run(0.1);
    float before = tween().elapsed();
    // Frames still run at time scale 0, but the pulse's clock must not advance with them.
    f.engine->set_time_scale(0.0f);
    run(0.5);
    EXPECT_FLOAT_EQ(tween().elapsed(), before);
    // Calling play on a pulse already under way must not restart it. Time is still frozen, so a
    // restart would show as an elapsed time of 0.
    tween().play();
    run(0.1);
    EXPECT_FLOAT_EQ(tween().elapsed(), before) << "play from where it stands";
}

TEST_F(TweenPulse, ThePulseGrowsTheDrawingOfTheWidgetAndWhatLiesOnItAboutItsCentre) {
    load();
    run(0.5);  // the top of the pulse
    // The easing is flat at the top, so one extra frame from load would still pass: at 0.51 s the
    // scale is 1.0999013, within the tolerance.
    ASSERT_NEAR(tween().scale(), 1.1f, 1e-4);
    tg::PulsedRect button = tg::pulsed_rect(play_button(), tg::layout_rect(play_button()));
    EXPECT_NEAR(button.zoom, 1.1f, 1e-4);
    // The button spans x 100 to 500 about 300, so its half width of 200 grows to 220. In y the
    // half height goes from 50 to 55 about 250.
    EXPECT_NEAR(button.rect.min.x, 80.0f, 0.05);
    EXPECT_NEAR(button.rect.max.x, 520.0f, 0.05);
    EXPECT_NEAR(button.rect.min.y, 195.0f, 0.05);
    EXPECT_NEAR(button.rect.max.y, 305.0f, 0.05);
    tg::GameObject& label = *f.engine->find("Canvas/Play/Label");
    tg::PulsedRect l = tg::pulsed_rect(label, tg::layout_rect(label));
    // The label grows about the button's centre, not its own: its left edge at 100 moves to 300 -
    // 200 * 1.1 = 80, and its right edge, already at 300, stays. About its own centre it would
    // span 90 to 310.
    EXPECT_NEAR(l.rect.min.x, 80.0f, 0.05);
    EXPECT_NEAR(l.rect.max.x, 300.0f, 0.05);
    tg::GameObject& other = *f.engine->find("Canvas/Other");
    tg::PulsedRect o = tg::pulsed_rect(other, tg::layout_rect(other));
    EXPECT_FLOAT_EQ(o.zoom, 1.0f);
    EXPECT_FLOAT_EQ(o.rect.min.x, 600.0f);
    // The tap area keeps the widget's own size.
    EXPECT_FLOAT_EQ(tg::layout_rect(play_button()).min.x, 100.0f);
}

TEST_F(TweenPulse, ASceneWithAPulseThatCannotRunDoesNotLoad) {
    struct Case {
        const char* from;
        const char* to;
        const char* field;
    } cases[] = {{"\"duration\": 0.5", "\"duration\": 0", "duration"},
                 {"\"scaleTo\": 1.1", "\"scaleTo\": 3", "scaleTo"},
                 {"\"scaleTo\": 1.1", "\"scaleTo\": -1", "scaleTo"}};
    // AUTO is filled in first, so the one swapped field is all that can stop the load. The error
    // must name the file, the object's path and the field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string s = kScene;
        s.replace(s.find("AUTO"), 4, "true");
        s.replace(s.find(c.from), std::string(c.from).size(), c.to);
        try {
            tg::load_scene_text(s, "T.json", f.registry, {}, {});
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const tg::SceneError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("T.json"), std::string::npos) << what;
            EXPECT_NE(what.find("Canvas/Play"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace tgtest
