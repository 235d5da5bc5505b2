// The loading sequence, screen switch and timed show kinds, on a small controller of the test's own.
#include <gtest/gtest.h>

#include "ads_world.h"
#include "platform/ui.h"
#include "services/loading_sequences.h"
#include "services/transitions.h"

namespace tgtest {
namespace {

using tg::AdFormat;
using tg::AdsManager;
using tg::Handle;
using tg::Routine;

// Builds its routines from the shared kinds the way the game's screens do.
class TestScreen : public tg::Component {
    TG_COMPONENT(TestScreen)
public:
    // Filled from the scene text through describe, whose field names must match the JSON keys in
    // kMenu.
    Handle<tg::GameObject> LoadingPanel, SettingsPanel, LevelFailPanel;
    Handle<tg::Slider> LoadingSlider;
    Handle<tg::Text> LoadingText;
    // LoadScene hands the address of this handle to its routine, which runs over many frames, so
    // it has to live in the component and not in a local.
    tg::AsyncHandle async;

    Routine LoadBar(float t) { return tg::progress_bar(LoadingSlider, LoadingText, t); }
    Routine LoadScene(float t) { return tg::delayed_scene_load(engine(), "GamePlay", t, &async); }
    // A level selection's Play: panel, bar and load for 4 s, an interstitial at 2 s.
    Routine Loadnext() {
        // Each inner routine travels with its name, under which the sequence starts it on this
        // controller; the last test reads those names back from the scheduler.
        return tg::loading_sequence(*this, LoadingPanel, {"LoadBar", LoadBar(4)}, {"LoadScene", LoadScene(4)});
    }
    // The numbered level selection's: 0.1 s later, and no interstitial.
    Routine LoadnextQuietly() {
        return tg::quiet_loading_sequence(*this, 0.1f, LoadingPanel, {"LoadBar", LoadBar(4)},
                                          {"LoadScene", LoadScene(4)});
    }
    // The drive's next level: its caller has done the rest.
    Routine loadNext() { return tg::interstitial_after(2.0f); }
    // Lists each panel with the active state it gets when the switch happens, 4 s after the start.
    Routine loadSetting() { return tg::screen_switch({{SettingsPanel, true}, {LoadingPanel, false}}); }
    Routine LoadFailed() { return tg::timed_show(LevelFailPanel); }

    // The routine runs up to its first wait inside this call, so the panel is already up when
    // PlayClick returns, before a frame has passed.
    void PlayClick() { start_routine("Loadnext", Loadnext()); }
    void PlayNumbered() { start_routine("LoadnextQuietly", LoadnextQuietly()); }
    void NextClick() { start_routine("loadNext", loadNext()); }
    // Unlike loading_sequence, the switch does not show the panel or run the bar, so both are done
    // here. The bar and the switch run side by side for 4 s, and the switch then hides the loading
    // panel.
    void SettingBtn() {
        LoadingPanel->set_active(true);
        start_routine("LoadBar", LoadBar(4));
        start_routine("loadSetting", loadSetting());
    }
    void LevelFailed() { start_routine("LoadFailed", LoadFailed()); }

    template <class V>
    void describe(V& v) {
        v.field("LoadingPanel", LoadingPanel);
        v.field("SettingsPanel", SettingsPanel);
        v.field("LevelFailPanel", LevelFailPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingText", LoadingText);
    }
};

// The handles are given as paths from the root, such as Canvas/LoadingPanel/Slider, so renaming an
// object means changing its path as well. Screen is a root of its own beside the Canvas: routines
// stop when their owner's object is deactivated, and here hiding a panel does not touch them.
constexpr const char* kMenu = R"({ "name": "MainMenu", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "LoadingPanel", "active": false, "children": [
      { "name": "Slider", "components": [ { "type": "Slider" } ] },
      { "name": "Text", "components": [ { "type": "Text", "text": "0%" } ] } ] },
    { "name": "SettingsPanel", "active": false },
    { "name": "LevelFailPanel", "active": false } ] },
  { "name": "Screen", "components": [ { "type": "TestScreen", "LoadingPanel": "Canvas/LoadingPanel",
      "SettingsPanel": "Canvas/SettingsPanel", "LevelFailPanel": "Canvas/LevelFailPanel",
      "LoadingSlider": "Canvas/LoadingPanel/Slider", "LoadingText": "Canvas/LoadingPanel/Text" } ] } ] })";

// Brings the world to the menu with the gateway alive and its adverts answered. The order matters:
// the component type and scenes are registered before they are loaded, and settle runs on the
// splash so that an interstitial is ready, or known to be unavailable, before a test clicks
// anything.
class Sequences : public AdsWorld {
public:
    explicit Sequences(bool interstitial_fill = true) : AdsWorld(config(interstitial_fill)) {
        registry.add<TestScreen>();
        scenes.add("MainMenu", kMenu);
        scenes.add("GamePlay", R"({ "name": "GamePlay", "objects": [ { "name": "Road" } ] })");
        start_gateway(R"("interstitialIds": ["i0"])");
        settle();
        engine->load_scene_async("MainMenu");
        frames(1);
    }
    // Static because it runs in the base class initialiser, before this object's own part exists.
    // With fill false the interstitial requests get no advert, while the other formats keep their
    // defaults.
    static tg::AdNetworkConfig config(bool fill) {
        auto c = quick_network();
        c.fill[static_cast<int>(AdFormat::Interstitial)] = fill;
        return c;
    }
    // Looks the component up on each call, and dereferences the result unchecked, so it is for use
    // only while the menu is loaded.
    TestScreen& screen() { return *engine->find_object_of_type<TestScreen>(); }
    bool active(const char* panel) { return engine->find(std::string("Canvas/") + panel)->active_self(); }
    std::string percent() { return engine->find("Canvas/LoadingPanel/Text")->get_component<tg::Text>()->text; }
    // Every interstitial request reschedules the slot reloads, shown or not.
    bool interstitial_requested() { return gateway().is_invoking("loadInterstital0"); }
    bool interstitial_shown() { return shown() && shown()->format() == AdFormat::Interstitial; }
};

// Checks one frame before each edge or right on it. With a 4 s bar the request is absent at 2 s
// less 1/64 s and present at 2 s, where the bar reads 50%.
TEST(LoadingSequence, ShowsThePanelAtOnceRequestsAnInterstitialHalfWayAndLoadsAfterTheBar) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "interstitial ready" : "no interstitial");
        Sequences s(fill);
        double t = s.now();
        s.screen().PlayClick();
        EXPECT_TRUE(s.active("LoadingPanel"));
        s.run_until(t + 2.0 - s.dt);
        EXPECT_FALSE(s.interstitial_requested());
        s.run_until(t + 2.0);
        EXPECT_EQ(s.percent(), "50%");
        EXPECT_TRUE(s.interstitial_requested());
        EXPECT_EQ(s.interstitial_shown(), fill);
        s.run_until(t + 4.0);
        EXPECT_EQ(s.percent(), "100%");
        EXPECT_EQ(s.engine->active_scene_name(), "MainMenu");
        // The bar is full at 4 s but the scene changes on the following frame, so the two checks
        // cannot share one moment.
        s.frames(1);
        EXPECT_EQ(s.engine->active_scene_name(), "GamePlay") << "the load does not wait for the advert";
    }
}

TEST(LoadingSequence, TheNumberedLevelsVariantWaitsATenthOfASecondAndRequestsNoInterstitial) {
    Sequences s;
    double t = s.now();
    s.screen().PlayNumbered();
    // With frames of 1/64 s this stops on frame 6, at 0.09375 s, and the next call on frame 7, at
    // 0.109375 s, one on each side of the 0.1 s wait.
    s.run_until(t + 0.09);
    EXPECT_FALSE(s.active("LoadingPanel"));
    s.run_until(t + 0.11);
    EXPECT_TRUE(s.active("LoadingPanel"));
    // Steps frame by frame so that a request at any point of the sequence is caught. The 5 s limit
    // ends the loop if the scene never changes. The earliest load is at 0.1 + 4 = 4.1 s.
    while (s.engine->active_scene_name() == "MainMenu" && s.now() < t + 5.0) {
        s.frames(1);
        ASSERT_FALSE(s.interstitial_requested());
    }
    EXPECT_EQ(s.engine->active_scene_name(), "GamePlay");
    EXPECT_GE(s.now(), t + 4.1);
}

TEST(LoadingSequence, TheNextLevelVariantOnlyRequestsTheInterstitial) {
    Sequences s;
    double t = s.now();
    s.screen().NextClick();
    s.run_until(t + 2.0);
    EXPECT_TRUE(s.interstitial_shown());
    EXPECT_FALSE(s.active("LoadingPanel"));
    // Closes the advert and runs on to about 5 s after the click, past the 4 s at which the full
    // sequence would have loaded the drive.
    s.network.close_shown();
    s.run(3.0);
    EXPECT_EQ(s.engine->active_scene_name(), "MainMenu");
}

// Both panels must change on the same frame: one frame before 4 s only the loading panel is up, at
// 4 s only the settings are.
TEST(ScreenSwitch, TheSettingsOpenBehindTheLoadingScreenAfterFourSecondsWhetherOrNotAnAdvertShows) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "interstitial ready" : "no interstitial");
        Sequences s(fill);
        double t = s.now();
        s.screen().SettingBtn();
        s.run_until(t + 2.0);
        EXPECT_TRUE(s.interstitial_requested());
        EXPECT_EQ(s.interstitial_shown(), fill);
        s.run_until(t + 4.0 - s.dt);
        EXPECT_FALSE(s.active("SettingsPanel"));
        EXPECT_TRUE(s.active("LoadingPanel"));
        s.run_until(t + 4.0);
        EXPECT_TRUE(s.active("SettingsPanel"));
        EXPECT_FALSE(s.active("LoadingPanel"));
        EXPECT_EQ(s.percent(), "100%");
    }
}

TEST(TimedShow, AFailedDriveShowsItsPanelTwoSecondsLaterWithTheBannersSwapped) {
    Sequences s;
    AdsManager& g = s.gateway();
    g.showBannerTopLeft();
    // Twice the 0.1 s load delay of the quick network, so the banner has arrived before the timing
    // starts.
    s.run(0.2);
    ASSERT_TRUE(s.banner_on_screen(AdsManager::TopLeft));
    double t = s.now();
    s.screen().LevelFailed();
    s.run_until(t + 2.0 - s.dt);
    EXPECT_FALSE(s.active("LevelFailPanel"));
    EXPECT_TRUE(s.banner_on_screen(AdsManager::TopLeft));
    s.run_until(t + 2.0);
    EXPECT_TRUE(s.active("LevelFailPanel"));
    EXPECT_FALSE(s.banner_on_screen(AdsManager::TopLeft));
    EXPECT_FALSE(g.bannerShowing[AdsManager::TopLeft]);
    // The old banner goes together with the panel's appearance, but its replacement has to load
    // first, so it is looked for 0.2 s later.
    s.run(0.2);
    EXPECT_TRUE(s.banner_on_screen(AdsManager::RectangleBottomLeft));
}

// The stop comes at 1 s, before the interstitial at 2 s and the load at 4 s, so neither may happen
// in the time that follows.
TEST(LoadingSequence, StopsWithItsControllersObjectAndStandsStillWhilePaused) {
    enum How { Deactivate, Pause };
    for (How how : {Deactivate, Pause}) {
        SCOPED_TRACE(how == Deactivate ? "deactivated" : "paused");
        Sequences s;
        double t = s.now();
        s.screen().PlayClick();
        s.run_until(t + 1.0);
        if (how == Deactivate) {
            s.screen().game_object().set_active(false);
            s.run(5.0);
        } else {
            s.engine->set_time_scale(0.0f);
            // Counts frames because run waits for game time, which does not advance at a time
            // scale of zero; its loop would not end.
            s.frames(600);
        }
        EXPECT_FALSE(s.interstitial_requested());
        EXPECT_EQ(s.engine->active_scene_name(), "MainMenu");
    }
}

// Uses the plain engine fixture, so there is no gateway to ask for an interstitial. The routine
// fails when it reaches that step, and the scheduler reports it once, naming component, routine
// and object, rather than on every later frame.
TEST(LoadingSequence, AMissingGatewayFailsTheStepWithOneErrorLine) {
    EngineFixture f;
    f.registry.add<TestScreen>();
    f.scenes.add("GamePlay", R"({ "name": "GamePlay", "objects": [] })");
    f.load(kMenu);
    f.engine->find_object_of_type<TestScreen>()->NextClick();
    f.frames(300);
    int errors = 0;
    for (auto& l : f.log.lines()) errors += l.level == tg::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(f.error_logged_containing("routine TestScreen.loadNext on Screen: "));
}

// No frame runs between the click and the check, so the inner routines must be started within the
// call, after the outer one and in the order they were passed. The names are compared in full
// because log lines identify routines by them.
TEST(LoadingSequence, TheBarAndTheLoadRunUnderTheirOwnNamesOnTheController) {
    Sequences s;
    s.screen().PlayClick();
    std::vector<std::string> names;
    for (auto& r : s.engine->scheduler().routines()) {
        names.push_back(r.name);
        EXPECT_EQ(r.owner, &s.screen());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TestScreen.Loadnext", "TestScreen.LoadBar", "TestScreen.LoadScene"}));
}

}  // namespace
}  // namespace tgtest
