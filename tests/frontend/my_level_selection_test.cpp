// The delivery level screen through the real menu scene: which cards open, the objective texts,
// Play into the drive, and the level unlock bought with a rewarded advert.
#include "frontend/levels_fixture.h"
#include "services/ads_manager.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;
using tg::MyLevelSelection;

class DeliveryLevels : public LevelsTest {
protected:
    // The card's look, children 1 to 4: lock mark, selection glow, locked shade, open glow.
    struct Look {
        // The order matters, because expectations are written as bare lists: {false, true, false,
        // true} is an open card that is selected, {true, false, true, false} a locked one that is
        // not.
        bool lock, glow, shade, open;
    };
    Look look(int level) {
        std::string c = delivery_card(level);
        return {card_child(c, MyLevelSelection::kLockMark), card_child(c, MyLevelSelection::kSelectionGlow),
                card_child(c, MyLevelSelection::kLockedShade), card_child(c, MyLevelSelection::kOpenGlow)};
    }
    void expect_look(int level, Look want) {
        SCOPED_TRACE("card " + std::to_string(level));
        Look got = look(level);
        EXPECT_EQ(got.lock, want.lock) << "lock mark";
        EXPECT_EQ(got.glow, want.glow) << "selection glow";
        EXPECT_EQ(got.shade, want.shade) << "locked shade";
        EXPECT_EQ(got.open, want.open) << "open glow";
    }
    bool play_shown() { return shown(std::string(kLevels) + "/PlayBtn"); }
    bool advert_shown() { return shown(std::string(kLevels) + "/AdBtn"); }
    std::string objective() { return text(std::string(kLevels) + "/Objective/DescriptionTxt"); }
    // Writes straight to the store, so call it before open_levels to have the cards drawn from it.
    // It also sets intoFirstLevel, which the first opening on a fresh install sets by itself.
    void unlock(std::initializer_list<int> levels) {
        for (int l : levels) store().set_int(keys::indexed(keys::BuyLevel, l), 1);
        store().set_int(keys::intoFirstLevel, 1);
    }
    // The rewarded advert for the selected card, watched to its end, once the network has one.
    void buy_with_advert() {
        // Waits at most about 10 s of game time, in 100 steps of 0.1 s. If no advert has loaded by
        // then, the checks below report it.
        for (int i = 0; i < 100 && !tg::AdsManager::instance->CheckIfRewardVideoRewardInterIsLoaded(); ++i) run(0.1);
        tap(std::string(kLevels) + "/AdBtn");
        // The flag marks a reward that is still owed: the tap raises it, and it is down again once
        // the level has been granted. A failed ASSERT leaves only this helper, so the calling test
        // still runs on.
        ASSERT_TRUE(levels().LSRewarcCheck);
        ASSERT_NE(game->session.ads().shown(), nullptr) << "a rewarded advert is on screen";
        ASSERT_TRUE(game->session.ads().watch_to_end());
        // Callers check the unlock right after this returns, so the game gets two frames first.
        game->frames(2);
    }
};

TEST_F(DeliveryLevels, AFreshInstallGrantsLevelOneAndPlayStartsIt) {
    launch_to_menu();
    open_levels();
    EXPECT_EQ(key(keys::intoFirstLevel), 1);
    EXPECT_EQ(flag(keys::BuyLevel, 0), 1);
    EXPECT_TRUE(logged("BuyLevel0"));
    expect_look(0, {false, true, false, true});
    // The other four cards stay locked and unselected: only level 0 is granted.
    for (int l = 1; l < 5; ++l) expect_look(l, {true, false, true, false});
    EXPECT_TRUE(play_shown());
    EXPECT_FALSE(advert_shown());
    EXPECT_EQ(objective(), MyLevelSelection::objective_text(0));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The words must be spelt exactly as the game's text has them.
    EXPECT_EQ(objective().rfind("Level 1:\nDrive Dize Rired", 0), 0u);

    int before = clicks();
    tap(std::string(kLevels) + "/PlayBtn");
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(key(keys::LevelIndex), 0);
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
    const auto& sent = game->session.analytics().sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "level_select_0"), sent.end());
    // The waits bracket two moments after Play: 1.9 s is before the interstitial at 2 s and 2.05 s
    // after it; 3.95 s is before the scene change at 4 s and 4.25 s after it.
    run(1.9);
    EXPECT_EQ(game->session.ads().shown(), nullptr) << "no interstitial before 2 s";
    run(0.15);
    ASSERT_NE(game->session.ads().shown(), nullptr);
    EXPECT_EQ(game->session.ads().shown()->format(), tg::AdFormat::Interstitial);
    game->session.ads().close_shown();
    run(1.9);
    EXPECT_EQ(engine().active_scene_name(), "MainMenu") << "the drive loads after the bar's 4 s";
    EXPECT_EQ(text("Canvas/LoadingPanel/LoadingText"), "99%");
    run(0.3);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_EQ(key(keys::LevelIndex), 0);
}

// Levels count from 0, so 4 is the last one. A stored 5 or 40 is brought back to 4 and written to
// the store, while a stored 2 is left alone.
TEST_F(DeliveryLevels, TheOpeningHighlightsTheHighestUnlockedLevelAndBringsFiveBackToFour) {
    struct Case {
        const char* name;
        int stored_unlocked;
        int highlighted;
        int stored_after;
    } cases[] = {
        {"mid-way", 2, 2, 2},
        {"after the last level", 5, 4, 4},
        {"far past the last level", 40, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch_to_menu();
        // All five cards are open in every row, so only the stored LevelUnlocked decides which one
        // glows.
        unlock({0, 1, 2, 3, 4});
        store().set_int(keys::LevelUnlocked, c.stored_unlocked);
        open_levels();
        EXPECT_EQ(key(keys::LevelUnlocked), c.stored_after);
        EXPECT_EQ(levels().LevelIndex, c.highlighted);
        for (int l = 0; l < 5; ++l) EXPECT_EQ(look(l).glow, l == c.highlighted) << l;
        EXPECT_EQ(objective(), MyLevelSelection::objective_text(c.highlighted));
        // The mid-way row tells the two values apart: card 2 glows, yet tempindex is 4 because
        // every card is unlocked.
        EXPECT_EQ(levels().tempindex, 4) << "Play without a tap starts the highest playable level";
    }
}

TEST_F(DeliveryLevels, TappingACardShowsItsObjectiveAndPlayOnlyWhenItIsPlayable) {
    launch_to_menu();
    unlock({0, 1});
    open_levels();
    int before = clicks();
    tap(delivery_card(3));
    EXPECT_EQ(clicks(), before) << "a card tap makes no click";
    EXPECT_EQ(objective(), MyLevelSelection::objective_text(3));
    EXPECT_TRUE(advert_shown());
    EXPECT_FALSE(play_shown());
    EXPECT_TRUE(look(3).glow);
    EXPECT_FALSE(look(0).glow) << "one card glows at a time";
    // Selecting a locked card leaves its lock in place, so glow and lock mark show together.
    EXPECT_TRUE(look(3).lock);
    tap(delivery_card(1));
    EXPECT_TRUE(play_shown());
    EXPECT_FALSE(advert_shown());
    EXPECT_EQ(objective(), MyLevelSelection::objective_text(1));
    // After a tap, Play starts the tapped card: level 1 here.
    tap(std::string(kLevels) + "/PlayBtn");
    EXPECT_EQ(key(keys::LevelIndex), 1);
}

TEST_F(DeliveryLevels, EveryLevelHasItsObjectiveText) {
    // Pieces of text to look for, in level order; the fourth is a whole sentence instead of a
    // place.
    const char* places[] = {"Sea Port", "Gas Station", "Airport", "Deliver The Cargo On Destination Point.",
                            "Mountain Side"};
    for (int l = 0; l < 5; ++l) {
        std::string t = MyLevelSelection::objective_text(l);
        // The index counts from 0 but the title from 1, so index 0 must begin with "Level 1:".
        EXPECT_EQ(t.rfind("Level " + std::to_string(l + 1) + ":\n", 0), 0u) << t;
        EXPECT_NE(t.find(places[l]), std::string::npos) << t;
        EXPECT_EQ(t.back(), '.') << t;
    }
    // One step past either end gives an empty text, not a failure.
    EXPECT_EQ(MyLevelSelection::objective_text(5), "");
    EXPECT_EQ(MyLevelSelection::objective_text(-1), "");
}

TEST_F(DeliveryLevels, AnAdvertUnlocksTheSelectedLevelAndOnlyThatOne) {
    launch_to_menu();
    open_levels();
    tap(delivery_card(3));
    buy_with_advert();
    EXPECT_EQ(flag(keys::BuyLevel, 3), 1);
    // LevelUnlocked takes the index of the level just bought, even though 1 and 2 below it are
    // still locked. It therefore does not mean that every level up to it is open.
    EXPECT_EQ(key(keys::LevelUnlocked), 3);
    EXPECT_EQ(flag(keys::BuyLevel, 1), 0);
    EXPECT_EQ(flag(keys::BuyLevel, 2), 0);
    EXPECT_TRUE(play_shown()) << "Play replaces the advert button";
    EXPECT_FALSE(advert_shown());
    EXPECT_FALSE(look(3).lock);
    EXPECT_TRUE(look(3).open);
    EXPECT_FALSE(levels().LSRewarcCheck) << "cleared with its reward";
    // Opening the screen again shows that the choice and the locks come back from what was stored.
    reopen_levels();
    EXPECT_TRUE(look(3).glow);
    EXPECT_EQ(objective(), MyLevelSelection::objective_text(3));
    EXPECT_TRUE(look(1).lock);
    EXPECT_TRUE(look(2).lock);
}

// Two values part ways here. Buying level 1 overwrites the stored 3 with 1, which moves the
// highlight down, while the BuyLevel flag of level 3 stays set and Play without a tap goes by the
// flags.
TEST_F(DeliveryLevels, AnAdvertUnlockBelowTheHighestLowersItWhilePlayStillStartsTheHighest) {
    launch_to_menu();
    unlock({0, 3});
    store().set_int(keys::LevelUnlocked, 3);
    open_levels();
    tap(delivery_card(1));
    buy_with_advert();
    EXPECT_EQ(flag(keys::BuyLevel, 1), 1);
    EXPECT_EQ(key(keys::LevelUnlocked), 1);
    reopen_levels();
    EXPECT_TRUE(look(1).glow);
    EXPECT_FALSE(look(3).glow);
    EXPECT_EQ(objective(), MyLevelSelection::objective_text(1));
    tap(std::string(kLevels) + "/PlayBtn");
    EXPECT_EQ(key(keys::LevelIndex), 3) << "the highest playable level";
    // The report names the highlighted level, not the one Play starts.
    const auto& sent = game->session.analytics().sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "level_select_1"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "level_select_3"), sent.end());
}

// Level 2 is highlighted at the opening and the tap picks level 0. Play then stores 0 as
// LevelIndex, but the report still says level_select_2.
TEST_F(DeliveryLevels, TheReportOfPlayCarriesTheHighlightedLevelAlsoAfterATapOnAnother) {
    launch_to_menu();
    unlock({0, 1, 2});
    store().set_int(keys::LevelUnlocked, 2);
    open_levels();
    tap(delivery_card(0));
    tap(std::string(kLevels) + "/PlayBtn");
    EXPECT_EQ(key(keys::LevelIndex), 0);
    const auto& sent = game->session.analytics().sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "level_select_2"), sent.end());
}

TEST_F(DeliveryLevels, WithoutNetworkOrAdvertANoticeShowsForTwoAndAHalfSecondsAndTheLevelStaysLocked) {
    struct Case {
        const char* name;
        bool offline;
        const char* notice;
    } cases[] = {{"offline", true, "internetPanel"}, {"no video", false, "adnotavailpanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch_to_menu();
        // The rewarded adverts load a few seconds into the menu; none will fill.
        game->session.ads().config().fill = {true, true, false, false, true};
        open_levels();
        // Long enough for the adverts' loading to have been tried and left unfilled before the
        // button is tapped.
        run(8.0);
        // The network drops only now, so the menu and the screen come up the same way in both
        // rows.
        if (c.offline) engine().device().network_reachable = false;
        tap(delivery_card(2));
        tap(std::string(kLevels) + "/AdBtn");
        std::string notice = std::string(kLevels) + "/" + c.notice;
        EXPECT_TRUE(shown(notice));
        EXPECT_FALSE(levels().LSRewarcCheck);
        // Checks at 2.4 s and 2.55 s close in on the 2.5 s a notice lasts.
        run(2.4);
        EXPECT_TRUE(shown(notice));
        run(0.15);
        EXPECT_FALSE(shown(notice));
        EXPECT_EQ(flag(keys::BuyLevel, 2), 0);
        EXPECT_TRUE(advert_shown());
    }
}

TEST_F(DeliveryLevels, ANoticeLetsTapsThroughAndDoesNotOutliveTheScreen) {
    launch_to_menu(tg::GameVariant::Delivery, true);
    open_levels();
    tap(delivery_card(2));
    tap(std::string(kLevels) + "/AdBtn");
    ASSERT_TRUE(shown(std::string(kLevels) + "/internetPanel"));
    // A second tap 2 s later starts a second timer; the first still hides the notice.
    run(2.0);
    tap(std::string(kLevels) + "/AdBtn");
    // Now 2.55 s after the first tap but only 0.55 s after the second. The second timer would run
    // until 4.5 s, so it is the first that hides the notice.
    run(0.55);
    EXPECT_FALSE(shown(std::string(kLevels) + "/internetPanel"));
    // Leaving while it shows stops its timer, so it goes with the screen.
    tap(std::string(kLevels) + "/AdBtn");
    reopen_levels();
    EXPECT_FALSE(shown(std::string(kLevels) + "/internetPanel"));
    // Outlasts the 2.5 s of a notice, so it is seen to stay hidden after every earlier timer would
    // have run out.
    run(3.0);
    EXPECT_FALSE(shown(std::string(kLevels) + "/internetPanel"));
}

TEST_F(DeliveryLevels, BuyingAllLevelsShowsOnTheNextTapAndTheLockNoticeHidesItself) {
    launch_to_menu();
    open_levels();
    // Sets the five flags in the store but leaves the cards as drawn; the tap on card 4 below is
    // what refreshes them.
    levels().BuyAllLevels();
    for (int l = 0; l < 5; ++l) EXPECT_EQ(flag(keys::BuyLevel, l), 1) << l;
    EXPECT_TRUE(look(4).lock) << "nothing is redrawn at once";
    tap(delivery_card(4));
    EXPECT_TRUE(play_shown());
    EXPECT_FALSE(look(4).lock);
    levels().ShowLock();
    EXPECT_TRUE(shown(std::string(kLevels) + "/LockPanel"));
    // Just over the 2.5 s that the other notices of this screen last.
    run(2.55);
    EXPECT_FALSE(shown(std::string(kLevels) + "/LockPanel"));
}

}  // namespace
}  // namespace tgtest
