// The three routine kinds on a small controller of their own.
#include <gtest/gtest.h>

#include "services/transitions.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Stands in for a game controller: the routines are started on it and live as long as it stays
// active. The names in describe must match the keys of the Panel entry in kScene.
class Panel : public Component {
    TG_COMPONENT(Panel)
public:
    Handle<Slider> slider;
    Handle<Text> text;
    Handle<GameObject> notice;
    // Not described as a scene field, since delayed_scene_load fills it at run time through the
    // pointer it is given.
    AsyncHandle async;
    template <class V>
    void describe(V& v) {
        v.field("slider", slider);
        v.field("text", text);
        v.field("notice", notice);
    }
};

constexpr const char* kScene = R"({"name":"T","objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Bar","components":[{"type":"Slider"}]},
    {"name":"Pct","components":[{"type":"Text"}]},
    {"name":"Notice","active":false,"components":[{"type":"Image"}]}]},
  {"name":"C","components":[{"type":"Panel","slider":"Canvas/Bar","text":"Canvas/Pct","notice":"Canvas/Notice"}]}]})";

class Transitions : public ::testing::Test {
protected:
    EngineFixture f;
    Panel* panel = nullptr;
    void SetUp() override {
        // Panel has to be registered before the load, which builds components by their type name.
        f.registry.add<Panel>();
        f.load(kScene);
        f.scenes.add("Next", R"({"name":"Next","objects":[]})");
        panel = f.engine->find("C")->get_component<Panel>();
        f.frames(1);
    }
    std::string pct() { return panel->text->text; }
};

TEST(PercentText, TruncatesAndReadsTheClampedValue) {
    struct Case {
        float fraction;
        const char* text;
    };
    // 2.99 / 4 is 0.7475, which gives 74% where rounding would give 75%; likewise 0.999 stays at
    // 99%, so 100% appears only for a full bar.
    const Case cases[] = {{0.0f, "0%"}, {2.99f / 4.0f, "74%"}, {0.5f, "50%"}, {0.999f, "99%"}, {1.0f, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(percent_text(c.fraction), c.text) << c.fraction;
}

TEST_F(Transitions, ProgressBarFillsOverItsDurationAndStopsAtAHundred) {
    panel->start_routine("LoadBar", progress_bar(panel->slider, panel->text, 4.0f));
    // One 0.01 s step of 4 s is 0.25%: enough to move the slider, but truncated to 0% in the text.
    EXPECT_GT(panel->slider->value(), 0.0f) << "the first step happens at the call";
    EXPECT_EQ(pct(), "0%");
    while (f.engine->time().time < 3.0) f.frames(1);
    EXPECT_EQ(pct(), "75%");
    // 150 frames add 1.5 s, more than the 1 s still to fill, so the routine must stop by itself.
    f.frames(150);
    EXPECT_EQ(pct(), "100%");
    EXPECT_FLOAT_EQ(panel->slider->value(), 1.0f);
    EXPECT_EQ(f.engine->scheduler().running(), 0u);
}

TEST_F(Transitions, AFrameLongerThanTheDurationFillsTheBarInOneStep) {
    // One 0.3 s frame overshoots the 0.25 s duration, so an unclamped fraction would be at least
    // 1.2.
    f.dt = 0.3;
    panel->start_routine("LoadBar", progress_bar(panel->slider, panel->text, 0.25f));
    f.frames(1);
    EXPECT_EQ(pct(), "100%");
}

TEST_F(Transitions, DelayedLoadStartsOnlyAfterItsWaitAndReportsDone) {
    panel->start_routine("LoadScene", delayed_scene_load(*f.engine, "Next", 0.5f, &panel->async));
    // 49 frames of 0.01 s make 0.49 s, just short of the wait. The 50th starts the load and the
    // 51st switches the scene.
    f.frames(49);
    EXPECT_FALSE(panel->async) << "nothing is loading before the wait is over";
    f.frames(1);
    ASSERT_TRUE(panel->async);
    EXPECT_EQ(f.engine->active_scene_name(), "T");
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Next");
}

TEST_F(Transitions, DelayedLoadStandsStillWhileTheGameIsPaused) {
    panel->start_routine("LoadScene", delayed_scene_load(*f.engine, "Next", 0.5f, &panel->async));
    f.engine->set_time_scale(0.0f);
    // 2 s of unscaled frames, four times the wait, yet at time scale 0 none of it counts.
    f.frames(200);
    EXPECT_FALSE(panel->async);
}

TEST_F(Transitions, ANoticeShownTwiceHidesWhenTheFirstTimerEnds) {
    // Tapped at 0 s and again at 2 s: hidden at 2.5 s, half a second after the second tap.
    panel->notice->set_active(true);
    panel->start_routine("HidePanel", timed_hide(panel->notice, 2.5f));
    f.frames(200);
    panel->notice->set_active(true);
    // Starting a second routine under the same name leaves the first running; its own timer would
    // end only at 4.5 s.
    panel->start_routine("HidePanel", timed_hide(panel->notice, 2.5f));
    // 2 s + 0.49 s is just before the first timer's 2.5 s; two more frames pass it.
    f.frames(49);
    EXPECT_TRUE(panel->notice->active_self());
    f.frames(2);
    EXPECT_FALSE(panel->notice->active_self());
}

TEST_F(Transitions, RoutinesEndWithTheControllerThatStartedThem) {
    panel->start_routine("HidePanel", timed_hide(panel->notice, 1.0f));
    panel->notice->set_active(true);
    // The notice hangs under Canvas, not under C, so only the timer could hide it, and that ends
    // here.
    panel->game_object().set_active(false);
    f.frames(200);
    EXPECT_TRUE(panel->notice->active_self());
}

}  // namespace
