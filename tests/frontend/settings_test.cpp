// The settings of the main menu: memory classes, the loading overlay, save, close and defaults.
#include "frontend/menu_fixture.h"
#include "services/ads_manager.h"
#include "services/sound_manager.h"
#include "state/keys.h"

namespace tgtest {
namespace {

using tg::MainMenuScript;
using tg::SteeringMode;
namespace keys = tg::keys;

TEST(MemoryClasses, BoundariesBelongToTheLowerClass) {
    // The upper bound belongs to the lower class: 3072 is still low and 6144 still medium. The
    // 3072.5 row shows that the size is compared as a float; cut to a whole number it would fall
    // back to low.
    struct Case {
        float mb;
        const char* name;
        int quality, traffic;
    } cases[] = {{512, "low", 0, 5},       {3072, "low", 0, 5},     {3072.5f, "medium", 1, 8}, {3073, "medium", 1, 8},
                 {6144, "medium", 1, 8},   {6145, "high", 2, 10},   {16384, "high", 2, 10}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.mb);
        tg::MemoryClass m = tg::memory_class(c.mb);
        EXPECT_STREQ(m.name, c.name);
        EXPECT_EQ(m.quality, c.quality);
        EXPECT_EQ(m.traffic, c.traffic);
    }
}

class Settings : public MenuTest {
protected:
    // The default of 4096 MB is in the medium class, so tests that pass no size start with quality
    // 1 and traffic 8. Confirm closes the profile panel that otherwise stands before the main
    // menu.
    void open_menu(int memory_mb = 4096) {
        launch(memory_mb);
        tap(std::string(kCard) + "ConfirmBtn");
    }
    // Opens the panel behind its loading overlay and closes the interstitial of the way.
    void open_settings() {
        tap("Canvas/MainmenuPanel/SettingBtn");
        // Just past the four seconds the loading overlay lasts. The advert is requested on the
        // way, but may not have loaded yet, so it is closed only if there is one.
        run(4.05);
        if (game->session.ads().shown()) game->session.ads().close_shown();
        game->frames(1);
        ASSERT_TRUE(shown("Canvas/SettingsPanel"));
    }
    tg::Slider& traffic() { return *menu().TrafficIntensitySlider; }
    // Which of the three marks are on, as "LMH" letters.
    std::string marks(const char* a, const char* b, const char* c) {
        std::string out;
        // The mark is the first child of each button. Letters come out in argument order, so "H"
        // means that High alone is marked, "LM" would betray two marks at once and an empty string
        // none.
        for (const char* n : {a, b, c})
            if (at(std::string(kSettings) + n).child(0)->active_self()) out += n[0];
        return out;
    }
    std::string quality_marks() { return marks("LowBG", "MediumBG", "HighBG"); }
    std::string control_marks() { return marks("SteeringControl", "TouchControl", "GyroControl"); }
    // The marked one of each pair, as "sound on, music off"; a pair with both or neither says so.
    std::string sound_marks() {
        auto pair = [&](const char* what) {
            bool on = at(std::string(kSettings) + what + "On/Mark").active_self();
            bool off = at(std::string(kSettings) + what + "Off/Mark").active_self();
            // Equal states are the faulty ones: both marks active gives "both", neither gives
            // "neither", so a pair that fails to switch cannot read as a valid choice.
            return on == off ? std::string(on ? "both" : "neither") : std::string(on ? "on" : "off");
        };
        return "sound " + pair("Sound") + ", music " + pair("Music");
    }
};

TEST_F(Settings, EveryMenuStartFollowsTheMemoryClassUntilPlayWasPressed) {
    struct Case {
        int mb;
        int quality;
        const char* mark;
        int traffic;
    } cases[] = {{3072, 0, "L", 5}, {4096, 1, "M", 8}, {6144, 1, "M", 8}, {6145, 2, "H", 10}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.mb);
        launch(c.mb);
        EXPECT_EQ(engine().quality().level, c.quality);
        EXPECT_EQ(quality_marks(), c.mark);
        EXPECT_EQ(store().get_int(keys::TrafficIntensity), c.traffic);
        EXPECT_FLOAT_EQ(traffic().value(), static_cast<float>(c.traffic));
        // The applied level and the stored index are separate: at 6145 MB the engine runs at level
        // 2 while the store still reads 0.
        EXPECT_EQ(store().get_int(keys::QualityIndex), 0) << "nothing stores the quality until the player saves";
    }
}

TEST_F(Settings, ThePanelOpensAfterFourSecondsBehindTheLoadingBarWithAnInterstitialAtTwo) {
    open_menu();
    run(2.0);  // the interstitials of the splash have loaded
    tap("Canvas/MainmenuPanel/SettingBtn");
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
    EXPECT_FALSE(shown("Canvas/SettingsPanel"));
    // The steps bracket the request at two seconds: no advert at 1.95, one at 2.05. The next 0.9
    // brings the bar to 2.95 of 4 seconds, or 73.75 percent, shown as 74%. The last 1.05 completes
    // the four seconds.
    run(1.95);
    EXPECT_EQ(game->session.ads().shown(), nullptr);
    run(0.1);
    ASSERT_NE(game->session.ads().shown(), nullptr) << "an interstitial is requested half-way";
    run(0.9);
    EXPECT_EQ(text("Canvas/LoadingPanel/LoadingText"), "74%");
    EXPECT_FALSE(shown("Canvas/SettingsPanel"));
    run(1.05);
    EXPECT_TRUE(shown("Canvas/SettingsPanel")) << "the game goes on beneath the advert";
    EXPECT_FALSE(shown("Canvas/LoadingPanel"));
}

TEST_F(Settings, SaveStoresEveryChoiceAndClosesThePanel) {
    open_menu();
    open_settings();
    tap(std::string(kSettings) + "HighBG");
    tap(std::string(kSettings) + "GyroControl");
    traffic().set_value(15.0f);
    EXPECT_EQ(text(std::string(kSettings) + "TraffiIntensityTxt"), "15");
    tap(std::string(kSettings) + "MusicOff");
    tap(std::string(kSettings) + "SaveBtn");
    EXPECT_FALSE(shown("Canvas/SettingsPanel"));
    EXPECT_EQ(store().get_int(keys::QualityIndex), 2);
    EXPECT_EQ(store().get_int(keys::ControlIndex), 2);
    EXPECT_EQ(store().get_int(keys::TrafficIntensity), 15);
    // The fallback of -1 tells a stored 0.0 from a key that was never written.
    EXPECT_EQ(store().get_float(keys::MusicVolume, -1.0f), 0.0f);
    EXPECT_EQ(store().get_float(keys::SoundVolume, -1.0f), 1.0f);
    EXPECT_EQ(engine().quality().level, 2);
    EXPECT_EQ(quality_marks(), "H");
    EXPECT_EQ(control_marks(), "G");
    EXPECT_EQ(engine().steering().mode, SteeringMode::Tilt);
}

TEST_F(Settings, ClosingWithoutSavingKeepsOnlyTheSteeringAlreadyStored) {
    open_menu();
    store().set_int(keys::Traffic, 1);  // as after a first Play, so the next start keeps the stored value
    open_settings();
    traffic().set_value(17.0f);
    // The control choice is stored on the tap itself, while the slider's value waits for Save. So
    // after Close the store holds control 2 but still traffic 8, not 17.
    tap(std::string(kSettings) + "GyroControl");
    tap(std::string(kSettings) + "CloseBtn");
    EXPECT_FALSE(shown("Canvas/SettingsPanel"));
    EXPECT_EQ(store().get_int(keys::TrafficIntensity), 8);
    EXPECT_EQ(store().get_int(keys::ControlIndex), 2);
    EXPECT_FLOAT_EQ(traffic().value(), 17.0f) << "the slider keeps its place until the next start";
    reload_menu();
    EXPECT_FLOAT_EQ(traffic().value(), 8.0f);
    EXPECT_EQ(engine().steering().mode, SteeringMode::Tilt) << "the menu start applies the stored mode";
    EXPECT_EQ(control_marks(), "G");
    // Unlike the menu reload above, a relaunch passes through the splash, so the tilt choice is
    // lost here and not there.
    relaunch();
    EXPECT_EQ(engine().steering().mode, SteeringMode::Wheel) << "the splash stores the wheel at every launch";
}

TEST_F(Settings, RestoreDefaultsFollowsTheMemoryClassButStoresQualityOne) {
    struct Case {
        int mb;
        int quality;
        const char* mark;
        int traffic;
    } cases[] = {{3072, 0, "L", 5}, {4096, 1, "M", 8}, {8192, 2, "H", 10}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.mb);
        open_menu(c.mb);
        open_settings();
        // Every setting is first moved away from its default, so that the button has something to
        // undo. The low class therefore starts from High, and the other two from Low.
        tap(std::string(kSettings) + (c.quality == 0 ? "HighBG" : "LowBG"));
        tap(std::string(kSettings) + "TouchControl");
        traffic().set_value(19.0f);
        tap(std::string(kSettings) + "SoundOff");
        tap(std::string(kSettings) + "MusicOff");
        tap(std::string(kSettings) + "DefaultBtn");
        EXPECT_TRUE(shown("Canvas/SettingsPanel")) << "the panel stays open";
        EXPECT_EQ(engine().quality().level, c.quality);
        EXPECT_EQ(quality_marks(), c.mark);
        EXPECT_EQ(menu().QIndex, c.quality);
        // Stored as 1 for all three classes, whatever level was applied: at 3072 MB the engine and
        // QIndex are at 0, and at 8192 MB at 2.
        EXPECT_EQ(store().get_int(keys::QualityIndex), 1);
        EXPECT_EQ(store().get_int(keys::ControlIndex), 0);
        EXPECT_EQ(control_marks(), "S");
        EXPECT_EQ(engine().steering().mode, SteeringMode::Wheel);
        EXPECT_EQ(store().get_int(keys::TrafficIntensity), c.traffic);
        EXPECT_EQ(text(std::string(kSettings) + "TraffiIntensityTxt"), std::to_string(c.traffic));
        EXPECT_EQ(tg::SoundManager::instance->ButtonsSound->volume, 1.0f);
        EXPECT_EQ(tg::SoundManager::instance->MusicSound->volume, 1.0f);
        EXPECT_EQ(store().get_float(keys::SoundVolume, -1.0f), 1.0f);
        EXPECT_EQ(store().get_float(keys::MusicVolume, -1.0f), 1.0f);
    }
}

TEST_F(Settings, AQualityOrControlOutsideTheThreeTouchesNoMarkButIsStored) {
    open_menu();
    menu().GameQuality(2);
    // The valid call before it sets the mark, and 5 must leave it where it was, on High.
    menu().GameQuality(5);
    EXPECT_EQ(quality_marks(), "H");
    menu().GameControls(1);
    // Index 1 has selected the touch buttons; -1 changes neither the mark nor the steering mode,
    // yet it replaces the stored 1.
    menu().GameControls(-1);
    EXPECT_EQ(control_marks(), "T");
    EXPECT_EQ(engine().steering().mode, SteeringMode::Buttons);
    EXPECT_EQ(store().get_int(keys::ControlIndex), -1) << "stored at once, whatever its value";
}

TEST_F(Settings, AManualQualityHoldsUntilTheNextMenuStart) {
    open_menu(8192);
    open_settings();
    // Applied at once, without Save. The reload then goes back to the level of the 8192 MB class.
    tap(std::string(kSettings) + "LowBG");
    EXPECT_EQ(engine().quality().level, 0);
    reload_menu();
    EXPECT_EQ(engine().quality().level, 2);
    EXPECT_EQ(quality_marks(), "H");
}

TEST_F(Settings, TheSoundAndMusicButtonsMarkTheChoiceAfterEachTapAndAfterARelaunch) {
    launch_with_save();
    tap(std::string(kCard) + "ConfirmBtn");
    open_settings();
    EXPECT_EQ(sound_marks(), "sound on, music on");
    // The rows build on one another, each starting from the marks the last one left. MusicOff
    // comes twice in a row to show that a button sets its state and does not toggle it. The final
    // row leaves music off, which is what Save stores below.
    struct Case {
        const char* button;
        const char* marks;
    } cases[] = {{"SoundOff", "sound off, music on"}, {"MusicOff", "sound off, music off"},
                 {"MusicOff", "sound off, music off"}, {"SoundOn", "sound on, music off"},
                 {"MusicOn", "sound on, music on"},    {"MusicOff", "sound on, music off"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        tap(std::string(kSettings) + c.button);
        EXPECT_EQ(sound_marks(), c.marks);
    }
    tap(std::string(kSettings) + "SaveBtn");
    reload_menu();  // back from a drive: the saved volumes are in force again
    EXPECT_EQ(sound_marks(), "sound on, music off");
    open_settings();
    // Music is already off, so this tap leaves both off and the defaults have to switch both back
    // on.
    tap(std::string(kSettings) + "SoundOff");
    tap(std::string(kSettings) + "DefaultBtn");
    EXPECT_EQ(sound_marks(), "sound on, music on") << "the defaults switch both on";
    // Saved as off, so that the marks after the relaunch show the launch overriding a stored
    // choice, where the menu reload above kept it.
    tap(std::string(kSettings) + "MusicOff");
    tap(std::string(kSettings) + "SaveBtn");
    relaunch();  // the launch puts both volumes back to 1.0
    EXPECT_EQ(sound_marks(), "sound on, music on");
}

}  // namespace
}  // namespace tgtest
