// The numbered level screen of the missions build through the real menu scene: its delayed lock
// check, card taps with the Play pulse, the two unlock buttons and Play into the drive.
#include "frontend/levels_fixture.h"
#include "kits/tween.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;
using tg::LevelSelection;

// Taps through the ten-card level screen and reads the outcome from the store, the card children,
// the buttons and the log. open() seeds the store before the screen opens, and settle() then
// passes the check that limits LevelUnlocked to 9 and copies it into the screen's LevelIndex. Card
// taps are judged against that copy and not against the store, so the tests that tap cards call
// open() and settle() first.
class NumberedLevels : public LevelsTest {
protected:
    // A negative argument leaves its key alone, so a test can tell a missing key from a stored 0.
    // The values go in after the launch, which replaces the whole game fixture, and before the
    // screen opens and reads them.
    void open(int unlocked = -1, int level_index = -1) {
        launch_to_menu(tg::GameVariant::Missions);
        if (unlocked >= 0) store().set_int(keys::LevelUnlocked, unlocked);
        if (level_index >= 0) store().set_int(keys::LevelIndex, level_index);
        open_levels();
    }
    void settle() { run(0.55); }  // past the opening's half-second lock check
    std::string panel(const std::string& child) { return std::string(kNumbered) + "/" + child; }
    std::string description() { return text(panel("Description/DescriptionTxt")); }
    bool play_shown() { return shown(panel("PlayBtn")); }
    bool unlock_shown() { return shown(panel("AdBtn")); }
    tg::Tween& pulse() { return *at(panel("PlayBtn")).get_component<tg::Tween>(); }
    // Children 1 to 3 of a card: lock mark, selection glow, locked shade.
    std::array<bool, 3> look(int level) {
        // Reads each child's own active state. An open, selected card gives {false, true, false},
        // and a locked, shaded one gives {true, false, true}.
        std::string c = numbered_card(level);
        return {card_child(c, LevelSelection::kLockMark), card_child(c, LevelSelection::kSelectionGlow),
                card_child(c, LevelSelection::kLockedShade)};
    }
};

TEST_F(NumberedLevels, AFreshOpeningStoresTheFirstLevelUnlockedAndDescribesItHalfASecondLater) {
    open();
    EXPECT_EQ(flag(keys::SelectedUnlock, 0), 1);
    EXPECT_EQ(text(panel("TitleBand/Coins/TotalEarningTxt")), " $ 0");
    EXPECT_EQ(description(), "") << "nothing before the check";
    // The test asks find(), since the value alone would not tell a missing key from a stored 0.
    // The check at 0.45 s comes just before the half second, and the next 0.1 s goes past it.
    EXPECT_FALSE((store().find(keys::LevelUnlocked) != nullptr));
    run(0.45);
    EXPECT_FALSE((store().find(keys::LevelUnlocked) != nullptr));
    run(0.1);
    ASSERT_TRUE((store().find(keys::LevelUnlocked) != nullptr)) << "written explicitly as 0";
    EXPECT_EQ(key(keys::LevelUnlocked), 0);
    EXPECT_EQ(numbered().LevelIndex, 0);
    EXPECT_EQ(description(), LevelSelection::description_text(0));
    // The opening leaves the cards as the scene draws them: the first open, the others locked.
    EXPECT_FALSE(at(numbered_card(0)).child(LevelSelection::kLockMark)->get_component<tg::Image>()->enabled());
    for (int l = 1; l < 10; ++l) EXPECT_TRUE(look(l)[0]) << l;
}

TEST_F(NumberedLevels, TheDescriptionsAreTheFiveStoriesThenTheFillerWithTheLevelsName) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(LevelSelection::description_text(0).rfind("Level 1: Drive Dize Rired From Start Pont", 0), 0u);
    EXPECT_EQ(LevelSelection::description_text(3).back(), '.');
    std::string five = LevelSelection::description_text(4);
    // The ending is 16 characters long, so equality also shows that nothing follows it.
    EXPECT_EQ(five.substr(five.size() - 16), "Deliver The Logs") << "no final full stop";
    for (int l = 5; l < 10; ++l) {
        std::string d = LevelSelection::description_text(l);
        EXPECT_EQ(d.rfind("Lorem Ipsum is simply dummy text of the printing and typesetting industry.", 0), 0u) << d;
        std::string tail = "to make a type specimen book.Description Level " + std::to_string(l + 1);
        // Stops here if the text is too short, since the subtraction below is unsigned and would
        // wrap.
        ASSERT_GE(d.size(), tail.size());
        EXPECT_EQ(d.substr(d.size() - tail.size()), tail);
    }
    EXPECT_EQ(LevelSelection::description_text(10), "");
}

TEST_F(NumberedLevels, TheLockCheckBringsLevelsAboveNineBackAndShowsTheHighestUnlocked) {
    // 9 is the highest valid index and stays. 10 is the first value to be brought back, and 57
    // shows that the limit is not just a step of one.
    struct Case {
        int stored, after;
    } cases[] = {{3, 3}, {9, 9}, {10, 9}, {57, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        open(c.stored);
        settle();
        EXPECT_EQ(key(keys::LevelUnlocked), c.after);
        EXPECT_EQ(numbered().LevelIndex, c.after);
        EXPECT_EQ(description(), LevelSelection::description_text(c.after));
    }
}

TEST_F(NumberedLevels, AnUnlockedCardIsStoredForPlayAndALockedOneOffersTheUnlockButton) {
    // Cards 0 and 1 are open and card 2 upwards are locked, with level 0 as the one to play.
    open(1, 0);
    settle();
    EXPECT_TRUE(pulse().is_playing());
    int before = clicks();
    tap(numbered_card(1));
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(key(keys::LevelIndex), 1);
    EXPECT_TRUE(logged("1"));
    EXPECT_TRUE(play_shown());
    EXPECT_FALSE(unlock_shown());
    EXPECT_TRUE(pulse().is_playing());
    EXPECT_LT(pulse().elapsed(), 0.02f) << "rewound to its start (one frame ago)";

    tap(numbered_card(3));
    // A tap on a locked card goes to Watchvideo, the key the unlock button works from, and leaves
    // LevelIndex on the last playable choice.
    EXPECT_EQ(key(keys::Watchvideo), 3);
    EXPECT_EQ(numbered().LevelIndexWatchVideo, 3);
    EXPECT_EQ(key(keys::LevelIndex), 1) << "a level above the unlocked one is never stored";
    EXPECT_FALSE(play_shown());
    EXPECT_TRUE(unlock_shown());
    EXPECT_TRUE(pulse().is_killed());
    EXPECT_EQ(description(), LevelSelection::description_text(3));

    // Unlocking it stores it and draws its card open, but the lock test keeps the opening's level.
    tap(panel("AdBtn"));
    // No advert is finished between the tap and these checks: the button unlocks directly.
    EXPECT_EQ(key(keys::LevelUnlocked), 3);
    EXPECT_EQ(flag(keys::SelectedUnlock, 3), 1);
    EXPECT_EQ(look(3), (std::array<bool, 3>{false, true, false}));
    // The store now says 3, but the screen still holds the 1 it copied at its opening. As 3 is
    // above 1, the card counts as locked although it is drawn open.
    tap(numbered_card(3));
    EXPECT_TRUE(unlock_shown());
    EXPECT_EQ(key(keys::LevelIndex), 1);
    // A new opening reads the new highest level.
    reopen_levels(kNumbered);
    settle();
    tap(numbered_card(3));
    EXPECT_TRUE(play_shown());
    EXPECT_EQ(key(keys::LevelIndex), 3);
}

TEST_F(NumberedLevels, UnlockingTheFirstLevelAgainSaysSo) {
    open();
    settle();
    tap(numbered_card(2));  // shows the unlock button
    // Level 0 is open from the start, so tapping its card cannot put it here. The test writes the
    // key itself, after the tap that brings up the button.
    store().set_int(keys::Watchvideo, 0);
    tap(panel("AdBtn"));
    EXPECT_TRUE(logged("FirstLevel"));
    EXPECT_EQ(look(0), (std::array<bool, 3>{false, true, false}));
}

TEST_F(NumberedLevels, UnlockNextAdvancesTheHighestLevelWhenItIsTheOneToPlay) {
    struct Case {
        const char* name;
        int unlocked, level_index;
        // LevelIndex rises by one in each row, even past the last card (9 to 10). LevelUnlocked
        // rises only when both start equal and below 9: 2 and 2 give 3, while 4 and 1 leave it at
        // 4.
        int unlocked_after, level_index_after;
        // In these rows it is unlocked_after - 1: 3 marks card 2, 9 marks card 8, and 0 gives -1,
        // which is no card.
        int marked;  // the card drawn with shade and no glow; -1 none
    } cases[] = {
        {"both at 2", 2, 2, 3, 3, 2},
        {"both at 9", 9, 9, 9, 10, 8},
        {"playing below the highest", 4, 1, 4, 2, 3},
        {"the first level, no card before it", 0, 3, 0, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.unlocked, c.level_index);
        settle();
        // A locked tap does not touch LevelIndex, so the row's value survives until the button is
        // pressed. At 9 the tap stores the 9 that is already there.
        tap(numbered_card(c.unlocked + 1 > 9 ? 9 : c.unlocked + 1));  // the unlock button shows (or Play, at 9)
        // Counted before and after the button, so that errors logged earlier do not matter. The
        // row with no card before the first is the one most likely to add some.
        std::size_t errors = 0;
        for (auto& l : game->log().lines()) errors += l.level == tg::LogLevel::Error;
        tap(panel("NextLevelBtn"));
        EXPECT_EQ(key(keys::LevelUnlocked), c.unlocked_after);
        EXPECT_EQ(key(keys::LevelIndex), c.level_index_after);
        EXPECT_EQ(numbered().LevelIndex, c.unlocked_after);
        EXPECT_TRUE(play_shown());
        EXPECT_FALSE(unlock_shown());
        for (int l = 0; l < 10; ++l) {
            if (l == c.marked) EXPECT_EQ(look(l), (std::array<bool, 3>{true, false, true})) << l;
            else EXPECT_FALSE(look(l)[2]) << l;
        }
        std::size_t errors_after = 0;
        for (auto& l : game->log().lines()) errors_after += l.level == tg::LogLevel::Error;
        EXPECT_EQ(errors_after, errors);
    }
}

TEST_F(NumberedLevels, PlayLoadsTheDriveWithTheTappedLevelAfterATenthOfASecondAndNoAdvert) {
    open(4);
    settle();
    tap(numbered_card(2));
    tap(panel("PlayBtn"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel"));
    run(0.12);
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
    // Goes well past the 2 s at which the garage's loading panel brings up its interstitial, so
    // one shown here on the same timing would be seen.
    run(3.0);
    EXPECT_EQ(game->session.ads().shown(), nullptr) << "no interstitial";
    run(1.05);
    run(0.2);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_EQ(key(keys::LevelIndex), 2);
    const auto& sent = game->session.analytics().sent();
    // Counts over everything sent since the launch, the card tap and Play included.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& e) { return e.rfind("level_select_", 0) == 0; }), 0);
}

TEST_F(NumberedLevels, UnlockAllSetsEveryFlagWithoutRedrawingAndTheLockNoticeCloses) {
    open();
    settle();
    numbered().UnlcokLevels();
    for (int l = 0; l < 10; ++l) EXPECT_EQ(flag(keys::SelectedUnlock, l), 1) << l;
    // The flag for level 5 is 1 by now, yet its lock mark is still up.
    EXPECT_TRUE(look(5)[0]) << "nothing is redrawn";
    // The test opens the notice by hand, since only its OK button is under test.
    at(panel("LockPanel")).set_active(true);
    tap(panel("LockPanel/Card/OkBtn"));
    EXPECT_FALSE(shown(panel("LockPanel")));
}

}  // namespace
}  // namespace tgtest
