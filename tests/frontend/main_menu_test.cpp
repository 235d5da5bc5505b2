// The main menu and the player profile, through the real game and its menu scene.
#include "frontend/menu_fixture.h"
#include "services/sound_manager.h"
#include "services/ads_manager.h"
#include "state/keys.h"

namespace tgtest {
namespace {

using tg::MainMenuScript;
namespace keys = tg::keys;

// Plays through the profile panel and the main menu with taps on the real scene, then checks the
// panels, the stored keys, the log and the device's record of shared texts, opened pages and
// quitting. Most flows begin with a launch and a tap on the profile's confirm button, which leads
// to the main menu. Reloading the menu stays within the same launch, while relaunching starts a
// new one, and the profile opens by itself once per launch. Adverts and banners need game time to
// load before a test can rely on them.
class MainMenu : public MenuTest {};

TEST_F(MainMenu, AFreshInstallOpensOnTheProfileWithTheFirstChoicesAndDefaultsStored) {
    // Set before the launch, because the calendar opens with the menu when the day's prize is
    // still unclaimed.
    claimed_today = false;
    launch();
    EXPECT_TRUE(shown(kProfile));
    // Both open on a fresh install; the calendar is drawn above the profile and takes the taps.
    ASSERT_TRUE(shown(kCalendar));
    auto order = tg::ui_draw_order(engine());
    // A place further along the draw order is drawn later and so lies on top.
    auto pos = [&](const char* path) { return std::find(order.begin(), order.end(), &at(path)) - order.begin(); };
    EXPECT_GT(pos(kCalendar), pos(kProfile));
    EXPECT_FALSE(shown(kMainMenu));
    MainMenuScript& m = menu();
    EXPECT_TRUE(marked(m.Profileimg[0]));
    EXPECT_TRUE(marked(m.Country[0]));
    EXPECT_TRUE(mark_on(m.MaleBtn));
    EXPECT_FALSE(mark_on(m.FemaleBtn));
    EXPECT_EQ(store().get_string(keys::GenderName), "Male");
    EXPECT_EQ(store().get_float(keys::ProfileImagAndCountry, 0.0f), 1.0f);
    EXPECT_EQ(store().get_int(keys::ProfileImagAndCountry), 0) << "written as a float, so an integer read is 0";
    EXPECT_EQ(text("Canvas/MainmenuPanel/TitleBand/Coins/TotalEarningTxt"), " $ 0");
    EXPECT_EQ(engine().device().sleep_timeout, tg::kSleepNever);
    EXPECT_TRUE(shown("Gerage"));
    // The page-flip sound follows the panel 0.3 s later.
    EXPECT_EQ(m.FlipSound->play_count(), 0);
    run(0.35);
    EXPECT_EQ(m.FlipSound->play_count(), 1);
    run(1.2);  // the banner's load is answered
    EXPECT_TRUE(game->session.ads().on_screen(*tg::AdsManager::instance->bannerViews[tg::AdsManager::Top]));
    // tap_button returns whether the tap reached this button, so the same button can be tried
    // first under the calendar and again once the calendar is closed.
    auto* confirm = at(std::string(kCard) + "ConfirmBtn").get_component<tg::Button>();
    EXPECT_FALSE(tg::tap_button(engine(), *confirm)) << "the calendar covers the profile";
    tap(kCalendarBack);
    EXPECT_TRUE(tg::tap_button(engine(), *confirm));
    game->frames(2);
    EXPECT_TRUE(shown(kCalendar)) << "confirming shows the calendar again while a prize waits";
    EXPECT_EQ(m.FlipSound->play_count(), 2);
}

TEST_F(MainMenu, ConfirmingAFreshProfileStoresTheDefaultsAndTheAgeTheSliderShows) {
    // Nothing is typed or chosen before confirming, so every value stored below comes from what
    // the panel started with.
    launch();
    EXPECT_EQ(menu().inputFieldName->text, "");
    EXPECT_FLOAT_EQ(menu().AgeSlider->value(), 10.0f) << "no age saved yet: the slider's lowest";
    EXPECT_EQ(text(std::string(kCard) + "AgeCounterTxt"), "10");
    tap(std::string(kCard) + "ConfirmBtn");
    EXPECT_EQ(store().get_string(keys::ProfileName), "Quorvane");
    EXPECT_EQ(menu().inputFieldName->text, "Quorvane") << "the default name is shown in the field";
    EXPECT_EQ(store().get_int(keys::ProfileImage), 0);
    EXPECT_EQ(store().get_int(keys::Country), 0);
    EXPECT_EQ(store().get_int(keys::SelectedAge), 10) << "the age on show, not a 0 the player never saw";
    EXPECT_EQ(store().get_string(keys::GenderName), "Male");
    EXPECT_EQ(store().get_int(keys::CharPanel), 1);
    EXPECT_FALSE(shown(kProfile));
    EXPECT_TRUE(shown(kMainMenu));
}

TEST_F(MainMenu, TheChoicesOfThePlayerAreStoredZeroBasedWithTheTypedName) {
    launch();
    at(std::string(kCard) + "TextInputName").get_component<tg::InputField>()->set_text("Rosa");
    // The buttons count from 1, the arrays and the store from 0: Avatar4 marks Profileimg[3] and
    // stores 3, and Flag7 marks Country[6] and stores 6.
    tap(std::string(kCard) + "Avatar4");
    tap(std::string(kCard) + "Flag7");
    tap(std::string(kCard) + "FemaleBtn");
    at(std::string(kCard) + "AgeSlider").get_component<tg::Slider>()->set_value(33.0f);
    EXPECT_EQ(text(std::string(kCard) + "AgeCounterTxt"), "33");
    EXPECT_TRUE(logged("Age:33"));
    MainMenuScript& m = menu();
    EXPECT_TRUE(marked(m.Profileimg[3]));
    EXPECT_FALSE(marked(m.Profileimg[0])) << "marking one entry clears the others";
    EXPECT_TRUE(marked(m.Country[6]));
    EXPECT_TRUE(mark_on(m.FemaleBtn));
    EXPECT_FALSE(mark_on(m.MaleBtn));
    tap(std::string(kCard) + "ConfirmBtn");
    EXPECT_EQ(store().get_string(keys::ProfileName), "Rosa");
    EXPECT_EQ(store().get_int(keys::ProfileImage), 3);
    EXPECT_EQ(store().get_int(keys::Country), 6);
    EXPECT_EQ(store().get_int(keys::SelectedAge), 33);
    EXPECT_EQ(store().get_string(keys::GenderName), "Female");
}

TEST_F(MainMenu, TheProfileOpensOncePerLaunchAndAgainFromTheProfileButton) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    // The scene is loaded again within the same launch, so the profile has had its one opening and
    // the main menu comes up instead.
    reload_menu();  // back from a drive
    EXPECT_FALSE(shown(kProfile));
    EXPECT_TRUE(shown(kMainMenu));
    tap("Canvas/MainmenuPanel/ProfileBtn");
    EXPECT_TRUE(shown(kProfile));
    EXPECT_FALSE(shown(kMainMenu));
    EXPECT_TRUE(logged("Click Profile"));
    relaunch();
    EXPECT_TRUE(shown(kProfile)) << "every launch opens once on the profile";
}

// A profile as the player makes it on the panel: a name, an avatar, a flag, a gender and an age.
struct SavedProfile {
    const char* name;
    // Used as the stored text and, with Btn added, as the name of the button to tap, so it has to
    // be Male or Female.
    const char* gender;
    int avatar, flag;  // 1-based, as on the buttons
    int age;
};

class Profile : public MenuTest {
protected:
    // The profile panel must be open on entry. Confirming comes last, since it closes the panel
    // and stores what the panel holds.
    void make(const SavedProfile& p) {
        at(std::string(kCard) + "TextInputName").get_component<tg::InputField>()->set_text(p.name);
        tap(std::string(kCard) + "Avatar" + std::to_string(p.avatar));
        tap(std::string(kCard) + "Flag" + std::to_string(p.flag));
        tap(std::string(kCard) + p.gender + "Btn");
        at(std::string(kCard) + "AgeSlider").get_component<tg::Slider>()->set_value(static_cast<float>(p.age));
        tap(std::string(kCard) + "ConfirmBtn");
    }
    // The panel shows the profile: the field, one avatar and one flag marked, one gender, the age.
    void expect_shown(const SavedProfile& p) {
        MainMenuScript& m = menu();
        EXPECT_EQ(m.inputFieldName->text, p.name);
        // Every entry is compared, not just the chosen one, so a second mark left behind fails
        // too. Avatar 3 has to mark entry 2 and leave the rest unmarked.
        for (std::size_t i = 0; i < m.Profileimg.size(); ++i)
            EXPECT_EQ(marked(m.Profileimg[i]), static_cast<int>(i) == p.avatar - 1) << "avatar " << i + 1;
        for (std::size_t i = 0; i < m.Country.size(); ++i)
            EXPECT_EQ(marked(m.Country[i]), static_cast<int>(i) == p.flag - 1) << "flag " << i + 1;
        EXPECT_EQ(mark_on(m.MaleBtn), std::string(p.gender) == "Male");
        EXPECT_EQ(mark_on(m.FemaleBtn), std::string(p.gender) == "Female");
        EXPECT_FLOAT_EQ(m.AgeSlider->value(), static_cast<float>(p.age));
        EXPECT_EQ(text(std::string(kCard) + "AgeCounterTxt"), std::to_string(p.age));
    }
    // The avatar and the flag are stored one lower than their button numbers; the name, the gender
    // and the age are stored as they are.
    void expect_stored(const SavedProfile& p) {
        EXPECT_EQ(store().get_string(keys::ProfileName), p.name);
        EXPECT_EQ(store().get_string(keys::GenderName), p.gender);
        EXPECT_EQ(store().get_int(keys::ProfileImage), p.avatar - 1);
        EXPECT_EQ(store().get_int(keys::Country), p.flag - 1);
        EXPECT_EQ(store().get_int(keys::SelectedAge), p.age);
    }
    static constexpr const char* kBadge = "Canvas/MainmenuPanel/ProfileBtn/ProfileBadge/";
    // The third profile has the first avatar, the first flag and the slider's lowest age, which an
    // untouched panel also shows; the name and gender tell it apart. The last one types the
    // default name but makes other choices, so a reset to the defaults would still be noticed.
    static constexpr SavedProfile kProfiles[] = {
        {"Mira", "Female", 3, 5, 54}, {"Tom", "Male", 6, 8, 80}, {"Ada", "Female", 1, 1, 10}, {"Quorvane", "Male", 2, 7, 33}};
};

// The store is compared both before and after Continue. The first check finds a menu start that
// writes defaults over the profile, the second a panel that opened on defaults and then saved
// them.
TEST_F(Profile, ARelaunchShowsTheSavedProfileAndContinueKeepsItUnchanged) {
    for (const SavedProfile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        launch_with_save();
        make(p);
        expect_stored(p);
        relaunch();
        ASSERT_TRUE(shown(kProfile)) << "every launch still opens once on the profile";
        expect_stored(p);  // the menu start overwrites nothing of it
        expect_shown(p);
        tap(std::string(kCard) + "ConfirmBtn");
        expect_stored(p);
        EXPECT_EQ(store().get_float(keys::ProfileImagAndCountry, 0.0f), 1.0f);
        // The main menu's badge shows the player's own name and avatar, and no other avatar.
        run(0.15);
        EXPECT_EQ(text(std::string(kBadge) + "PlayerName"), p.name);
        // The relaunch built a new badge, so no avatar from an earlier showing is left on it and
        // all six can be checked.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(shown(std::string(kBadge) + "Avatar/Avatar" + std::to_string(i)), i == p.avatar - 1) << i;
    }
}

// The store is compared after the reload, after opening the editor and after confirming, so a
// wrong write can be traced to the step that made it.
TEST_F(Profile, TheEditorAfterADriveShowsTheSavedProfileAndStoresNothingElse) {
    for (const SavedProfile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        launch_with_save();
        make(p);
        reload_menu();  // back from a drive: the menu start keeps every choice
        EXPECT_FALSE(shown(kProfile));
        expect_stored(p);
        tap("Canvas/MainmenuPanel/ProfileBtn");
        ASSERT_TRUE(shown(kProfile));
        expect_stored(p);  // opening the editor writes the choices it shows
        expect_shown(p);
        EXPECT_TRUE(logged("ProfileName:" + std::string(p.name)));
        // The log carries the zero-based numbers: avatar 3 and flag 5 appear as 2 and 4.
        EXPECT_TRUE(logged("AvatarNumber:" + std::to_string(p.avatar - 1)));
        EXPECT_TRUE(logged("CountryNumber:" + std::to_string(p.flag - 1)));
        tap(std::string(kCard) + "ConfirmBtn");
        expect_stored(p);
    }
}

TEST_F(Profile, AClearedNameFieldStillStoresTheDefaultName) {
    launch_with_save();
    make(kProfiles[0]);
    relaunch();
    ASSERT_EQ(menu().inputFieldName->text, "Mira");
    // The relaunch has filled the field with the saved name, so it is emptied by hand. Confirming
    // treats the empty text as no name and puts the default in both the store and the field.
    menu().inputFieldName->set_text("");
    tap(std::string(kCard) + "ConfirmBtn");
    EXPECT_EQ(store().get_string(keys::ProfileName), "Quorvane");
    EXPECT_EQ(menu().inputFieldName->text, "Quorvane");
    EXPECT_EQ(store().get_int(keys::SelectedAge), 54) << "the rest of the profile is kept";
}

TEST_F(Profile, AChangeOnTheRelaunchedPanelIsStoredWithTheRestKept) {
    launch_with_save();
    make(kProfiles[0]);
    relaunch();
    tap(std::string(kCard) + "Avatar6");
    tap(std::string(kCard) + "MaleBtn");
    tap(std::string(kCard) + "ConfirmBtn");
    // The avatar and the gender are the new choices. The name, flag 5 and age 54 were not touched
    // after the relaunch and must come through from the save.
    expect_stored({"Mira", "Male", 6, 5, 54});
}

TEST_F(MainMenu, ChoicesOutsideTheArraysAreClampedWithOneLogLine) {
    launch();
    MainMenuScript& m = menu();
    // Taken from the array so that the case above the range stays above it if avatars are added.
    const int avatars = static_cast<int>(m.Profileimg.size());
    struct Case {
        const char* name;
        int num;
        int chosen;  // 1-based
    } cases[] = {{"above", avatars + 3, avatars}, {"zero", 0, 1}, {"negative", -2, 1}, {"inside", 2, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of lines is taken just before the call, so the difference counts what this
        // one choice logged.
        auto before = game->log().lines().size();
        m.SelectProfilePic(c.num);
        EXPECT_EQ(m.ProfileImgindex, c.chosen);
        EXPECT_TRUE(marked(m.Profileimg[c.chosen - 1]));
        auto lines = game->log().lines().size() - before;
        // An unclamped choice such as 2 logs its number and nothing more. A choice of 0 becomes 1
        // and logs a second line for the clamping.
        EXPECT_EQ(lines, c.num == c.chosen ? 1u : 2u) << "the number, plus one line when clamped";
    }
    // A stored index that no longer fits marks the last entry and stores a valid one on confirm.
    store().set_int(keys::ProfileImage, 40);
    store().set_int(keys::Country, -5);
    m.SelectProfile();
    game->frames(1);
    // The bad values are written again so that EditProfile meets them, whatever the steps before
    // it stored under these keys.
    store().set_int(keys::ProfileImage, 40);
    store().set_int(keys::Country, -5);
    m.EditProfile();
    // An index of 40 is brought down to the last avatar and -5 is brought up to the first flag.
    EXPECT_EQ(m.AvatarIndexNum, avatars - 1);
    EXPECT_EQ(m.CountryIndexNum, 0);
    EXPECT_TRUE(marked(m.Profileimg[avatars - 1]));
    EXPECT_TRUE(marked(m.Country[0]));
}

TEST_F(MainMenu, AnyOtherGenderTextChangesNoMarkAndIsStoredAsItIs) {
    launch();
    // Female is chosen first because Male is marked at the start. If the unknown text reset the
    // marks to the default, the checks below would see it.
    menu().SelectGender("Female");
    menu().SelectGender("Robot");
    EXPECT_TRUE(mark_on(menu().FemaleBtn));
    EXPECT_FALSE(mark_on(menu().MaleBtn));
    EXPECT_EQ(store().get_string(keys::GenderName), "Robot");
}

TEST_F(MainMenu, ShareHandsTheLineWithTheStoreAddressToTheShareSheet) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    // Counted after the confirm tap, so the difference measured below belongs to the Share button
    // alone.
    int clicks = tg::SoundManager::instance->ButtonsSound->play_count();
    tap("Canvas/MainmenuPanel/ShareBtn");
    ASSERT_EQ(engine().device().shared_texts.size(), 1u);
    EXPECT_EQ(engine().device().shared_texts[0],
              "Deliver on time in City Cargo Truck: https://citycargotruck.example/store/city-cargo-truck");
    EXPECT_EQ(tg::SoundManager::instance->ButtonsSound->play_count(), clicks + 1);
    EXPECT_TRUE(engine().device().opened_urls.empty()) << "sharing opens no page";
}

TEST_F(MainMenu, TheCoinBalanceFollowsTheStoreEveryFrame) {
    launch();
    // The balance is changed in the store without telling the menu. One frame is enough for the
    // label to pick it up.
    store().set_int(keys::Coin, 1500);
    game->frames(1);
    EXPECT_EQ(text("Canvas/MainmenuPanel/TitleBand/Coins/TotalEarningTxt"), " $ 1500");
}

TEST_F(MainMenu, PlayLeadsToTheGarageAndKeepsTheTrafficIntensityFromThenOn) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    tap("Canvas/MainmenuPanel/PlayBtn");
    EXPECT_FALSE(shown(kMainMenu));
    EXPECT_FALSE(shown("MainmenuScript"));
    EXPECT_TRUE(shown("Canvas/VehicleSelectionPanel"));
    EXPECT_FALSE(shown("Main Camera"));
    EXPECT_TRUE(shown("Garage Camera"));
    EXPECT_EQ(store().get_int(keys::Traffic), 1);
    // Written after Play has been pressed. The reload runs the menu's start once more, and a
    // detection that still ran there could replace the 13; the slider has to take it over as well.
    store().set_int(keys::TrafficIntensity, 13);
    reload_menu();
    EXPECT_EQ(store().get_int(keys::TrafficIntensity), 13) << "detection stops once Play was pressed";
    EXPECT_FLOAT_EQ(menu().TrafficIntensitySlider->value(), 13.0f);
}

TEST_F(MainMenu, TheExitDialogSwapsTheBannersAndQuitsOnlyOnYes) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    run(1.2);  // the top banner has loaded
    auto& ads = *tg::AdsManager::instance;
    tap("Canvas/MainmenuPanel/TitleBand/ExitBtn");
    // Time for the dialog's rectangle banner to load after the top one has been taken down.
    run(1.2);
    EXPECT_TRUE(shown("Canvas/ExitDialog"));
    EXPECT_FALSE(ads.bannerShowing[tg::AdsManager::Top]);
    EXPECT_TRUE(ads.bannerShowing[tg::AdsManager::RectangleBottomLeft]);
    tap("Canvas/ExitDialog/Card/ExitNoClick");
    EXPECT_FALSE(shown("Canvas/ExitDialog"));
    EXPECT_TRUE(ads.bannerShowing[tg::AdsManager::Top]);
    EXPECT_FALSE(ads.bannerShowing[tg::AdsManager::RectangleBottomLeft]);
    // Checked between No and Yes, so that the request found at the end can be put down to the Yes
    // button.
    EXPECT_FALSE(engine().device().quit_requested);
    tap("Canvas/MainmenuPanel/TitleBand/ExitBtn");
    tap("Canvas/ExitDialog/Card/ExitYesClick");
    EXPECT_TRUE(engine().device().quit_requested);
}

TEST_F(MainMenu, TheAvatarExitDialogQuitsOrGoesBackToTheProfile) {
    launch();
    tap(std::string(kCard) + "AvatarExitBtn");
    EXPECT_TRUE(shown("Canvas/AvatarExitDialog"));
    tap("Canvas/AvatarExitDialog/Card/BackBtn");
    EXPECT_FALSE(shown("Canvas/AvatarExitDialog"));
    EXPECT_TRUE(shown(kProfile));
    // Going back closed the dialog, so it is opened a second time to reach its Quit button.
    tap(std::string(kCard) + "AvatarExitBtn");
    tap("Canvas/AvatarExitDialog/Card/QuitBtn");
    EXPECT_TRUE(engine().device().quit_requested);
}

TEST_F(MainMenu, TheThreePagesOpenTheirAddressesWithAClick) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    struct Case {
        const char* button;
        // A pointer to the menu's own field. The expected address is read from the running menu
        // for each button and is not repeated in the test.
        std::string MainMenuScript::*url;
    } cases[] = {{"MoreAppBtn", &MainMenuScript::MoreAppsUrl},
                 {"RateUsBtn", &MainMenuScript::RateUsUrl},
                 {"PrivacyPolicyBtn", &MainMenuScript::PrivacyPolicyUrl}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        int clicks = tg::SoundManager::instance->ButtonsSound->play_count();
        tap(std::string("Canvas/MainmenuPanel/") + c.button);
        const std::string& url = menu().*c.url;
        // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
        // means the address begins with this text.
        EXPECT_EQ(url.rfind("https://citycargotruck.example/", 0), 0u);
        ASSERT_FALSE(engine().device().opened_urls.empty());
        // The list keeps the pages of the earlier cases too, so the newest entry is the one
        // compared.
        EXPECT_EQ(engine().device().opened_urls.back(), url);
        EXPECT_EQ(tg::SoundManager::instance->ButtonsSound->play_count(), clicks + 1);
    }
}

TEST_F(MainMenu, ASecondTapWithoutNetworkIsHiddenByTheFirstTimer) {
    // The second argument launches the game without a network.
    launch(4096, true);
    tap(std::string(kCard) + "ConfirmBtn");
    tap("Canvas/MainmenuPanel/FreeCoinsBtn");
    run(2.0);
    tap("Canvas/MainmenuPanel/FreeCoinsBtn");
    // The first tap's timer ends 2.5 s after that tap. The second tap came at about 2.0 s, so the
    // notice is still up at 2.45 s and gone at 2.55 s. A timer restarted by the second tap would
    // have kept it until about 4.5 s.
    run(0.45);
    EXPECT_TRUE(shown("Canvas/internetPanel"));
    run(0.1);
    EXPECT_FALSE(shown("Canvas/internetPanel")) << "the first notice's timer hides it half a second after the second tap";
}

TEST_F(MainMenu, ACoinAdvertClosedEarlyPaysNothingThenOrLater) {
    launch();
    tap(std::string(kCard) + "ConfirmBtn");
    auto& ads = game->session.ads();
    run(7.0);  // the rewarded adverts of the start have loaded
    tap("Canvas/MainmenuPanel/FreeCoinsBtn");
    ASSERT_TRUE(menu().coinRewardCheck);
    ASSERT_NE(ads.shown(), nullptr);
    ads.close_shown();
    game->frames(2);
    EXPECT_EQ(store().get_int(keys::Coin), 0) << "no reward for an advert closed early";
    EXPECT_FALSE(menu().coinRewardCheck) << "the request is over";
    run(3.0);  // the next advert has loaded
    // An advert that the coins did not ask for pays them nothing.
    ASSERT_TRUE(tg::AdsManager::instance->CheckIfRewardVideoRewardInterIsLoaded());
    // Shown straight through the manager and not through the free coins button, so no coin request
    // is open. A flag left over from the advert closed early would pay 300 here.
    tg::AdsManager::instance->ShowRewardVideoRewardInter();
    ASSERT_TRUE(ads.watch_to_end());
    game->frames(2);
    EXPECT_EQ(store().get_int(keys::Coin), 0);
    run(3.0);
    tap("Canvas/MainmenuPanel/FreeCoinsBtn");
    ASSERT_TRUE(ads.watch_to_end());
    game->frames(2);
    // The total is 300 and not 600, which also shows that neither of the two earlier adverts was
    // paid afterwards.
    EXPECT_EQ(store().get_int(keys::Coin), 300);
    EXPECT_FALSE(menu().coinRewardCheck);
    EXPECT_EQ(text("Canvas/MainmenuPanel/TitleBand/Coins/TotalEarningTxt"), " $ 300");
}

TEST_F(MainMenu, FreeCoinsWithoutNetworkOrAdvertShowANoticeForTwoAndAHalfSeconds) {
    struct Case {
        const char* name;
        bool offline;
        const char* notice;
    } cases[] = {{"no network", true, "Canvas/internetPanel"}, {"no advert", false, "Canvas/adnotavailpanel"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch(4096, c.offline);
        // The hook has to be set before relaunch(), which starts the game in which it takes
        // effect. Both rewarded formats are left unfilled, so neither can supply an advert for the
        // coins.
        game->session.set_launch_hook([this](tg::Engine&) {
            auto& fill = game->session.ads().config().fill;
            fill[static_cast<int>(tg::AdFormat::Rewarded)] = false;
            fill[static_cast<int>(tg::AdFormat::RewardedInterstitial)] = false;
        });
        relaunch();
        tap(std::string(kCard) + "ConfirmBtn");
        // Without this wait a load might still be open when the button is tapped.
        run(3.0);  // every load has been answered
        tap("Canvas/MainmenuPanel/FreeCoinsBtn");
        EXPECT_TRUE(shown(c.notice));
        EXPECT_FALSE(menu().coinRewardCheck);
        // The notice is checked at 2.4 s and again at 2.55 s, on either side of the 2.5 s after
        // which it hides.
        run(2.4);
        EXPECT_TRUE(shown(c.notice));
        run(0.15);
        EXPECT_FALSE(shown(c.notice));
    }
}

}  // namespace
}  // namespace tgtest
