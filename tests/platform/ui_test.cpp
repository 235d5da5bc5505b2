// Taps as a player makes them: the topmost blocking widget under the finger decides.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/ui.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Runs taps, layout, a slider and audio on scenes written as JSON and loaded through
// EngineFixture. The tap tests share this menu, whose buttons call Probe.Bump, so the probe's
// counter shows whether a tap really arrived. The covering pictures start inactive and are
// switched on by the test that needs them. The layout, slider and audio tests load small scenes of
// their own.
constexpr const char* kMenu = R"({"name":"T","objects":[
  {"name":"P","components":[{"type":"Probe"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Play","rect":{"anchor":[0.5,0.5],"size":[300,120]},
     "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Bump"}]}],
     "children":[{"name":"Label","components":[{"type":"Text","text":"PLAY"}]}]},
    {"name":"Cover","active":false,"rect":{"anchorMin":[0,0],"anchorMax":[1,1]},"components":[{"type":"Image"}]},
    {"name":"Glass","active":false,"rect":{"anchorMin":[0,0],"anchorMax":[1,1]},"components":[{"type":"Image","raycastTarget":false}]},
    {"name":"Group","components":[{"type":"CanvasGroup"}],"children":[
      {"name":"Inner","rect":{"anchor":[0.1,0.1],"size":[100,100]},"components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Bump"}]}]}]}]},
  {"name":"Overlay","components":[{"type":"Canvas","sortOrder":10}],"children":[
    {"name":"Advert","active":false,"rect":{"anchorMin":[0,0],"anchorMax":[1,1]},"components":[{"type":"Image"}]}]}]})";

// Google Test builds a new fixture object for each test, so the counter and any flags a test
// changes start fresh with a newly loaded menu.
class Taps : public ::testing::Test {
protected:
    EngineFixture f;
    Probe* probe = nullptr;
    Button* play = nullptr;
    void SetUp() override {
        // Registered before the load, because the scene names Probe as a component type.
        f.registry.add<Probe>();
        f.load(kMenu);
        probe = f.engine->find("P")->get_component<Probe>();
        play = f.engine->find("Canvas/Play")->get_component<Button>();
    }
    // The path may lead to an inactive object: Cover, Glass and Advert are all switched off when
    // they are first looked up.
    void show(const char* path, bool on = true) { f.engine->find(path)->set_active(on); }
};

TEST(Layout, ShortFormAndStretchRectangles) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[{"name":"C","components":[{"type":"Canvas"}],"children":[
      {"name":"Box","rect":{"anchor":[0.5,0.5],"size":[200,100]},"children":[
        {"name":"Fill","rect":{"anchorMin":[0,0],"anchorMax":[0.5,1],"offsetMin":[10,10],"offsetMax":[0,-10]}}]},
      {"name":"Corner","rect":{"anchor":[1,0],"pivot":[1,0],"size":[320,50]}}]}]})");
    // The canvas is 1920 by 1080, so the anchor is at (960, 540). Half of 200 by 100 on either
    // side gives 860 to 1060 and 490 to 590.
    Rect box = layout_rect(*f.engine->find("C/Box"));
    EXPECT_EQ(box.min, glm::vec2(860, 490));
    EXPECT_EQ(box.max, glm::vec2(1060, 590));
    // The anchors span the left half of Box, x 860 to 960 and y 490 to 590. The offsets then move
    // the minimum by (10, 10) and the maximum by (0, -10).
    Rect fill = layout_rect(*f.engine->find("C/Box/Fill"));
    EXPECT_EQ(fill.min, glm::vec2(870, 500));
    EXPECT_EQ(fill.max, glm::vec2(960, 580));
    // Anchor and pivot are both (1, 0), so the box's own corner sits at (1920, 0) and its 320
    // units of width run back to 1600.
    Rect corner = layout_rect(*f.engine->find("C/Corner"));
    EXPECT_EQ(corner.min, glm::vec2(1600, 0));
    EXPECT_EQ(corner.max, glm::vec2(1920, 50));
}

TEST_F(Taps, ATapOnTheLabelReachesTheButtonBeneathIt) {
    EXPECT_TRUE(tap_button(*f.engine, *play));
    EXPECT_EQ(probe->counter, 1);
    HitResult hit = hit_test(*f.engine, {960, 540});
    EXPECT_EQ(hit.button, play);
}

TEST_F(Taps, WhatCoversAButtonTakesTheTap) {
    struct Case {
        const char* name;
        const char* show;
        bool tappable;
    };
    // Cover and Glass have the same stretched rectangle and differ only in raycastTarget. Advert
    // lies on a separate canvas with sortOrder 10.
    const Case cases[] = {
        {"a panel above it blocks", "Canvas/Cover", false},
        {"a see-through picture does not", "Canvas/Glass", true},
        {"an advert on a higher canvas blocks", "Overlay/Advert", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->counter = 0;
        show(c.show);
        EXPECT_EQ(tap_button(*f.engine, *play), c.tappable);
        // The counter is checked besides the return value, so a tap reported as blocked that still
        // ran the listener would fail.
        EXPECT_EQ(probe->counter, c.tappable ? 1 : 0);
        // Hidden again before the next row; otherwise Cover would still block the tap in the Glass
        // row.
        show(c.show, false);
    }
}

TEST_F(Taps, AButtonMustBeActiveAndInteractable) {
    play->interactable = false;
    EXPECT_FALSE(tap_button(*f.engine, *play));
    // Restored first, so that the second refusal can come only from the inactive object.
    play->interactable = true;
    show("Canvas/Play", false);
    EXPECT_FALSE(tap_button(*f.engine, *play));
    EXPECT_EQ(probe->counter, 0);
}

TEST_F(Taps, ACanvasGroupCanMakeItsButtonsUntappable) {
    auto* inner = f.engine->find("Canvas/Group/Inner")->get_component<Button>();
    auto* group = f.engine->find("Canvas/Group")->get_component<CanvasGroup>();
    EXPECT_TRUE(tap_button(*f.engine, *inner));
    group->interactable = false;
    EXPECT_FALSE(tap_button(*f.engine, *inner));
    // Put back so that blocks_raycasts alone accounts for the next refusal. The final count of 1
    // comes from the first tap.
    group->interactable = true;
    group->blocks_raycasts = false;
    EXPECT_FALSE(tap_button(*f.engine, *inner)) << "taps pass through to nothing";
    EXPECT_EQ(probe->counter, 1);
}

TEST_F(Taps, AListenerThatFailsDoesNotStopTheOthers) {
    // Added before the counting listener, so `after` reaches 1 only if the click carries on past
    // the exception. The error still has to show up in the log.
    play->add_listener([] { throw MissingReference("gone"); });
    int after = 0;
    play->add_listener([&after] { ++after; });
    // Calls the button directly, with no hit test involved.
    play->click();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(probe->counter, 1);
    EXPECT_TRUE(f.error_logged_containing("gone"));
}

TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChange) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[{"name":"S","components":[{"type":"Slider","minValue":0,"maxValue":10,"value":3}]}]})");
    auto* s = f.engine->find("S")->get_component<Slider>();
    std::vector<float> seen;
    // Added after the load, so the starting value 3 is not among the values seen.
    s->add_listener([&seen](float v) { seen.push_back(v); });
    struct Case {
        float set;
        bool whole;
        float expect;
    };
    // The rows build on each other, since the slider keeps its value: 12 is clamped to 10, -1 to
    // 0, then 4.4 rounds to 4 and 4.6 to 5. Reordering them changes which calls are expected.
    const Case cases[] = {{12.0f, false, 10.0f}, {-1.0f, false, 0.0f}, {4.4f, true, 4.0f}, {4.2f, true, 4.0f}, {4.6f, true, 5.0f}};
    for (const Case& c : cases) {
        // Set before set_value, which has to apply the rounding for that row.
        s->whole_numbers = c.whole;
        s->set_value(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect) << c.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{10.0f, 0.0f, 4.0f, 5.0f})) << "4.2 rounds to 4 again: no change, no call";
}

TEST(Audio, PlayingEndsAfterTheClipUnlessItLoops) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[{"name":"Sfx","components":[{"type":"AudioSource","clip":"click"}]},
      {"name":"Music","components":[{"type":"AudioSource","clip":"music","loop":true,"playOnAwake":true}]}]})");
    f.engine->audio().clip_lengths = {{"click", 0.1f}, {"music", 0.2f}};
    std::vector<std::string> played;
    // Hooked up after the load, when the music has already started, so the list below holds only
    // the click.
    f.engine->audio().on_play = [&played](const PlayEvent& e) { played.push_back(e.object_path + ":" + e.clip); };
    auto* sfx = f.engine->find("Sfx")->get_component<AudioSource>();
    auto* music = f.engine->find("Music")->get_component<AudioSource>();
    EXPECT_TRUE(music->is_playing()) << "plays on awake";
    sfx->play();
    EXPECT_TRUE(sfx->is_playing());
    // These frames have to last longer than the 0.1 second click for it to have ended.
    f.frames(20);
    EXPECT_FALSE(sfx->is_playing());
    EXPECT_TRUE(music->is_playing());
    EXPECT_EQ(played, (std::vector<std::string>{"Sfx:click"}));
    f.engine->find("Sfx")->set_active(false);
    sfx->play();
    EXPECT_FALSE(sfx->is_playing()) << "an inactive source stays silent";
    // Still 1: the refused play on the inactive object is not counted.
    EXPECT_EQ(sfx->play_count(), 1);
}

}  // namespace
