// The daily reward calendar through the engine: the day rules, the claim, the prize pop-ups, the
// countdowns and the model's own clock.
#include <gtest/gtest.h>

#include "platform/render.h"
#include "rewards/calendar_fixture.h"

namespace tgtest {
namespace {

using tg::DailyRewardUI;
namespace keys = tg::keys;

TEST_F(CalendarTest, AFreshInstallOffersDayOneAndCountsDownToTheOthers) {
    // load() is used here and not open(), because open() also runs the first frame, and the state
    // before the calendar's first check is wanted.
    load(scene());
    EXPECT_FALSE(ui().isRewardAvailableNow) << "nothing is known before the calendar has checked";
    frames(1);
    EXPECT_EQ(model().availableReward, 1);
    EXPECT_TRUE(ui().isRewardAvailableNow);
    EXPECT_TRUE(panel_open()) << "a prize is waiting";
    EXPECT_EQ(cell(1).state, DailyRewardUI::UNCLAIMED_AVAILABLE);
    EXPECT_TRUE(shown(cell(1).BtnGetIt));
    EXPECT_TRUE(shown(cell(1).SelectedOutline));
    EXPECT_TRUE(cell(1).SunWheel->get_component<tg::Animation>()->playing);
    EXPECT_EQ(timer(1), "");
    // Each further day adds 24 hours, so waits[day - 2] holds (day - 1) * 24 hours: day 4 reads
    // waits[2], "72:00:00". The hours are a total and run past 23 without turning into days.
    const char* waits[] = {"24:00:00", "48:00:00", "72:00:00", "96:00:00", "120:00:00", "144:00:00"};
    for (int day = 2; day <= 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(cell(day).state, DailyRewardUI::UNCLAIMED_UNAVAILABLE);
        EXPECT_FALSE(shown(cell(day).BtnGetIt));
        EXPECT_FALSE(shown(cell(day).BtnClaimed));
        EXPECT_FALSE(cell(day).SunWheel->get_component<tg::Animation>()->playing);
        EXPECT_EQ(timer(day), waits[day - 2]);
        EXPECT_EQ(cell(day).day, day);
    }
    EXPECT_EQ(cell(3).DayTxt->text, "DAY 3");
    EXPECT_EQ(cell(3).RewardTxt->text, "200");
    EXPECT_EQ(cell(7).reward.unit, "truck");
}

// The time since the last claim counts by its size, whatever its sign: 23 hours or -10 hours offer
// nothing, 25, 47 or -30 hours offer the next day, and 48 hours drop the row back to day 1. After
// day 7 there is no next day, so 30 hours offer day 1 and set the last claimed day to 0.
TEST_F(CalendarTest, TheDayRulesByTheTimeSinceTheLastClaim) {
    struct Case {
        const char* name;
        int last;
        double hours_ago;
        int available, last_after;
        const char* line;  // a log line the check writes
    } cases[] = {
        {"23 hours: nothing yet", 1, 23, 0, 1, " Last claim was 23 hours ago."},
        {"25 hours: the next day", 1, 25, 2, 1, " Player can claim prize 2"},
        {"47 hours: still the next day", 3, 47, 4, 3, " Player can claim prize 4"},
        {"48 hours: back to day 1", 3, 48, 1, 0, " Prize reset "},
        {"a clock set 30 hours back also counts", 2, -30, 3, 2, " Last claim was -30 hours ago."},
        {"a clock set 10 hours back waits", 2, -10, 0, 2, " Last claim was -10 hours ago."},
        {"the day after day 7 starts a new cycle", 7, 30, 1, 0, " Last claim was 30 hours ago."},
        {"day 7 claimed today leaves nothing", 7, 10, 0, 7, " Last claim was 10 hours ago."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The claim must be stored before the scene opens, because the check on the opening frame
        // works from it.
        claimed(c.last, c.hours_ago);
        open();
        EXPECT_EQ(model().availableReward, c.available);
        EXPECT_EQ(model().lastReward, c.last_after);
        EXPECT_EQ(ui().isRewardAvailableNow, c.available > 0);
        EXPECT_EQ(ui().dayNum, c.available);
        EXPECT_TRUE(logged(c.line));
        for (int day = 1; day <= 7; ++day) {
            SCOPED_TRACE(day);
            // The available day comes first, then every day up to `last_after` counts as claimed
            // and the rest wait. For 47 hours after day 3, day 4 is available, days 1 to 3 are
            // claimed and days 5 to 7 are not. After a reset `last_after` is 0, so no day counts
            // as claimed.
            int want = day == c.available ? DailyRewardUI::UNCLAIMED_AVAILABLE
                       : day <= c.last_after ? DailyRewardUI::CLAIMED
                                             : DailyRewardUI::UNCLAIMED_UNAVAILABLE;
            EXPECT_EQ(cell(day).state, want);
            EXPECT_EQ(shown(cell(day).BtnClaimed), want == DailyRewardUI::CLAIMED);
            if (want == DailyRewardUI::CLAIMED) EXPECT_EQ(timer(day), "CLAIMED");
        }
    }
}

TEST_F(CalendarTest, ClaimsAreComparedInUniversalTime) {
    // 10:00 at +02:00 is 08:00 universal time, 25 hours before the clock's 09:00 the next day.
    store.set_string(keys::LastRewardTime, "2026-12-22T10:00:00.0000000+02:00");
    // Day 2 shows that the offset was applied: the bare clock times, 10:00 and 09:00 the next day,
    // are only 23 hours apart and would offer nothing.
    store.set_int(keys::LastReward, 1);
    open();
    EXPECT_EQ(model().availableReward, 2);
}

TEST_F(CalendarTest, ClaimingPaysTheCoinsShowsThePrizeAndStartsTheWait) {
    store.set_int(keys::Coin, 40);
    open();
    ASSERT_TRUE(tap_claim(1));
    // Day 1 pays 100 coins on top of the 40 already stored. No frame is run between the tap and
    // the checks up to run(), so the claim itself has to save, show the pop-up and redraw the
    // cells.
    EXPECT_EQ(store.get_int(keys::Coin), 140);
    EXPECT_EQ(store.get_int(keys::LastReward), 1);
    EXPECT_EQ(store.get_int(keys::DebugTime), 0);
    auto saved = tg::parse_round_trip(store.get_string(keys::LastRewardTime));
    ASSERT_TRUE(saved.has_value()) << store.get_string(keys::LastRewardTime);
    // The stored time may lie up to a tenth of a second from the fixture's clock, on either side,
    // hence the absolute value.
    EXPECT_LE(std::llabs(saved->ticks - clock.now().ticks), tg::kTicksPerSecond / 10);
    EXPECT_TRUE(shown(ui().panelReward));
    EXPECT_EQ(ui().textReward->text, "YOU GOT NOW  100");
    EXPECT_EQ(ui().dayText->text, "DAY 1");
    EXPECT_EQ(ui().RewardPrizeImage->sprite, "prize_coins_1");
    EXPECT_FALSE(panel_open()) << "a claimed day closes the calendar";
    EXPECT_FALSE(ui().isRewardAvailableNow);
    EXPECT_EQ(ui().dayNum, 0);
    EXPECT_EQ(cell(1).state, DailyRewardUI::CLAIMED);
    EXPECT_EQ(timer(1), "CLAIMED");
    EXPECT_EQ(timer(2), "24:00:00") << "the next day comes 24 hours after the claim, not 48";
    EXPECT_EQ(timer(3), "48:00:00");
    run(1.0);
    EXPECT_EQ(timer(2), "23:59:59");
    // With the second already run, this makes 3 s since the claim.
    run(2.0);
    EXPECT_FALSE(shown(ui().panelReward)) << "the pop-up hides itself after 3 s";

    // Called directly, since no day is on offer any more. A claim with nothing available must log
    // one error and leave both the coins and the last claimed day as they are.
    ui().ButtonClaimFunc();
    EXPECT_EQ(errors_containing("Error! The player is trying to claim the same reward twice."), 1);
    EXPECT_EQ(store.get_int(keys::Coin), 140);
    EXPECT_EQ(store.get_int(keys::LastReward), 1);
}

TEST_F(CalendarTest, TheCoinPopUpClosesOnItsButton) {
    open();
    ASSERT_TRUE(tap_claim(1));
    ASSERT_TRUE(tg::tap_button(*engine, *ui().buttonCloseReward));
    // One frame is far less than the 3 s after which the pop-up hides itself, so it can only be
    // the button that closed it.
    frames(1);
    EXPECT_FALSE(shown(ui().panelReward));
}

// The wait for a day is 24 hours for each day since the last claimed one, less the time already
// gone. Day 5 after day 3 claimed 12.25 hours ago gives 48 - 12.25 = 35.75 hours, "35:45:00".
TEST_F(CalendarTest, CountdownsRunToTheMomentEachDayCanBeClaimed) {
    struct Case {
        int last;
        double hours_ago;
        int day;
        const char* text;
    } cases[] = {
        {1, 0.0, 2, "24:00:00"},  {1, 0.0, 7, "144:00:00"}, {2, 23.5, 3, "00:30:00"},
        {2, 23.5, 4, "24:30:00"}, {6, 1.0, 7, "23:00:00"},  {3, 12.25, 5, "35:45:00"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(fmt::format("day {} after day {} {} h ago", c.day, c.last, c.hours_ago));
        // Without the spare half second, the frame that open() runs would take the wait just below
        // the full value, and "24:00:00" could read "23:59:59". Where `hours_ago` is 0 the claim
        // lies half a second ahead of the clock.
        claimed(c.last, c.hours_ago - 0.5 / 3600.0);  // half a second to spare for the first frame
        open();
        EXPECT_EQ(timer(c.day), c.text);
    }
}

TEST(CalendarCountdownText, TotalHoursMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},       {59.4, "00:00:59"},     {3661, "01:01:01"},      {86399.9996, "24:00:00"},
        {86400, "24:00:00"},   {604800, "168:00:00"},  {-5, "00:00:00"},
    };
    for (auto& c : cases) EXPECT_EQ(tg::time_span_text(c.seconds), c.text) << c.seconds;
}

TEST_F(CalendarTest, TheCalendarClockRunsOnRealTimeWhileTheGameStandsStill) {
    // The claim lies 23:59:59 back, so the first half second of frames stays short of the 24 hours
    // and the next full second passes them.
    claimed(1, 24.0 - 1.0 / 3600.0);  // one second to go
    open();
    // The panel is open from the start, so it has to be closed here for the last check to show
    // that a prize coming due does not open it again.
    ui().BackBtn();
    ASSERT_EQ(model().availableReward, 0);
    // Stops game time only. The countdown must still reach its end, which it would not do if it
    // added up scaled frame times.
    engine->set_time_scale(0.0f);
    run(0.5);
    EXPECT_EQ(model().availableReward, 0);
    run(1.0);
    EXPECT_EQ(model().availableReward, 2);
    EXPECT_TRUE(ui().isRewardAvailableNow);
    EXPECT_TRUE(ui().readyToClaim);
    EXPECT_EQ(cell(2).state, DailyRewardUI::UNCLAIMED_AVAILABLE);
    EXPECT_FALSE(panel_open()) << "it opens by itself only over the main menu";
}

TEST_F(CalendarTest, DaySevenUnlocksTruckSixASecondLaterAndPaysNoCoins) {
    // 25 hours after day 6 puts day 7 on offer.
    claimed(6, 25);
    open();
    ASSERT_TRUE(tap_claim(7));
    EXPECT_EQ(store.get_int(keys::Coin), 0);
    EXPECT_TRUE(shown(ui().panelRewardCar));
    EXPECT_FALSE(shown(ui().panelReward));
    EXPECT_EQ(ui().textRewardCar->text, "ENJOY YOUR REWARD  1");
    EXPECT_EQ(ui().dayTextCar->text, "DAY 7");
    EXPECT_EQ(ui().DayPrizeImage->sprite, "prize_truck_6");
    // The two runs close in on the delay: at 0.9 s the truck is still locked, at 1.1 s it is
    // unlocked. The 2 s further down bring the total to 3.1 s, just past the life of the pop-up.
    run(0.9);
    EXPECT_EQ(store.get_int(keys::Vehicle6), 0);
    run(0.2);
    EXPECT_EQ(store.get_int(keys::Vehicle6), 1);
    EXPECT_TRUE(logged("DaiyReward Called"));
    EXPECT_TRUE(logged(" Vehicle Unlock Called"));
    run(2.0);
    EXPECT_FALSE(shown(ui().panelRewardCar)) << "the truck pop-up hides itself after 3 s";
    for (int day = 1; day <= 7; ++day) EXPECT_EQ(cell(day).state, DailyRewardUI::CLAIMED) << day;

    // 30 hours would offer the next day after any other claim. After day 7 the check sets the last
    // day to 0, and that is what turns the claimed cells back to waiting ones.
    clock.shift(30 * 3600.0);
    open();
    EXPECT_EQ(model().availableReward, 1) << "a new cycle";
    EXPECT_EQ(model().lastReward, 0);
    EXPECT_EQ(cell(2).state, DailyRewardUI::UNCLAIMED_UNAVAILABLE);
}

// The truck is normally handed over a second after the claim. Leaving within that second must hand
// it over at once, or the prize would be lost although the day is already marked as claimed.
TEST_F(CalendarTest, ATruckWonJustBeforeTheGameGoesAwayIsStillGiven) {
    struct Case {
        const char* name;
        std::function<void(CalendarTest&)> leave;
    } cases[] = {
        {"the scene changes", [](CalendarTest& t) { t.load(R"({"name": "GamePlay", "objects": []})"); }},
        {"the app goes to the background", [](CalendarTest& t) { t.engine->application_pause(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the truck won in the case before, so that the check below cannot pass on an
        // old value.
        store.delete_key(keys::Vehicle6);
        claimed(6, 25);
        open();
        ASSERT_TRUE(tap_claim(7));
        c.leave(*this);
        EXPECT_EQ(store.get_int(keys::Vehicle6), 1);
        // Brings the engine back from the background case, so the pause does not reach into later
        // work.
        engine->application_pause(false);
    }
}

// A time that cannot be read also cancels the stored day: day 4 is on file, yet day 1 is offered
// and no cell shows as claimed.
TEST_F(CalendarTest, AStoredClaimTimeThatIsNoDateStartsAtDayOne) {
    store.set_string(keys::LastRewardTime, "yesterday");
    store.set_int(keys::LastReward, 4);
    open();
    EXPECT_EQ(model().availableReward, 1);
    EXPECT_EQ(cell(2).state, DailyRewardUI::UNCLAIMED_UNAVAILABLE) << "no day counts as claimed";
    EXPECT_EQ(errors_containing("LastRewardTime \"yesterday\""), 1) << "one line, however often it is checked";
}

TEST_F(CalendarTest, BackAndSettingsCloseTheCalendar) {
    open();
    ASSERT_TRUE(panel_open()) << "kept open at start";
    ui().SettingBtn();
    EXPECT_FALSE(panel_open());
    EXPECT_TRUE(engine->find("Canvas/SettingsPanel")->active_self());
    // Opens the panel again by hand, so that the back button has something to close.
    ui().DailyRewardPanel->set_active(true);
    ASSERT_TRUE(tg::tap_button(*engine, *engine->find("Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn")
                                            ->get_component<tg::Button>()));
    EXPECT_FALSE(panel_open());
}

// Two hours after a claim nothing is on offer and the panel stays shut; after 26 hours day 2 is,
// and the panel opens even with keepOpen off.
TEST_F(CalendarTest, WithoutKeepOpenThePanelOpensOnlyForAPrize) {
    claimed(1, 2);
    open(R"("DailyRewards.keepOpen": false)");
    EXPECT_FALSE(panel_open());
    claimed(1, 26);
    open(R"("DailyRewards.keepOpen": false)");
    EXPECT_TRUE(panel_open());
}

// The logged number stops at 6, the index of the seventh cell counted from zero: day 3 logs 3, but
// day 7 logs 6.
TEST_F(CalendarTest, SnapToRewardLogsTheLastClaimedDayUpToTheLastCell) {
    claimed(3, 2);
    open();
    ui().SnapToReward();
    EXPECT_TRUE(logged("Last Reward id is=3"));
    claimed(7, 2);
    open();
    ui().SnapToReward();
    EXPECT_TRUE(logged("Last Reward id is=6"));
}

TEST_F(CalendarTest, TheDebugToolsMoveTheClockAndForgetTheClaims) {
    open(R"("DailyRewardsInterface.isDebug": true)");
    ASSERT_TRUE(shown(ui().panelDebug));
    ASSERT_TRUE(tap_claim(1));
    // The frame after each tap gives the calendar time to check again before the test looks at it.
    auto tap = [&](tg::Handle<tg::Button>& b) {
        ASSERT_TRUE(tg::tap_button(*engine, *b));
        frames(1);
    };
    // One hour alone is short of the 24 needed; the day added next makes 25.
    tap(ui().buttonAdvanceHour);
    EXPECT_EQ(model().availableReward, 0);
    tap(ui().buttonAdvanceDay);
    EXPECT_EQ(model().availableReward, 2) << "25 hours on";
    tap(ui().buttonReset);
    // Reset removes the keys and does not write zeros, so find() gives null for each, as on a
    // fresh install.
    EXPECT_EQ(store.find(keys::LastRewardTime), nullptr);
    EXPECT_EQ(store.find(keys::LastReward), nullptr);
    EXPECT_EQ(store.find(keys::DebugTime), nullptr);
    EXPECT_EQ(model().debugTime, 0);
}

TEST_F(CalendarTest, TheDebugOffsetIsSavedWithAClaimInWholeHours) {
    open(R"("DailyRewardsInterface.isDebug": true)");
    ui().AdvanceHour();
    ui().AdvanceHour();
    // Day 1 is on offer here, so the call makes a real claim and saves the two hours added above
    // as the number 2.
    ui().ButtonClaimFunc();
    EXPECT_EQ(store.get_int(keys::DebugTime), 2);
}

// A "set" entry with six coin prizes and a seventh of `unit` with picture `sprite`.
std::string seven_prizes(const std::string& unit, const std::string& sprite = "p") {
    std::string list;
    // The first six days are valid, so the seventh, built from the arguments, is the only one a
    // case can spoil.
    for (int day = 1; day <= 6; ++day) list += R"({"unit": "coins", "reward": 10, "sprite": "p"}, )";
    return R"("DailyRewards.rewards": [)" + list + R"({"unit": ")" + unit + R"(", "reward": 1, "sprite": ")" + sprite +
           R"("}])";
}

TEST_F(CalendarTest, SceneDataThatTheCalendarCannotUseFailsTheLoad) {
    struct Case {
        const char* name;
        std::string overrides;
        const char* message;
    } cases[] = {
        {"six prizes", R"("DailyRewards.rewards": [{"unit": "coins", "reward": 1, "sprite": "a"}])",
         "DailyRewards.rewards\": needs 7 prizes"},
        {"day 7 pays coins", seven_prizes("coins"), "rewards[6].unit\": day 7 pays \"truck\""},
        {"a prize without its picture", seven_prizes("truck", ""), "rewards[6].sprite\": every prize needs a picture"},
        {"a cell missing", R"("DailyRewardsInterface.dailyRewardsUI": ["Canvas/DailyRewards/DailyRewardPanel/Card/Days/Day1"])",
         "needs one day cell per prize (7), got 1"},
        {"debug tools without their panel", R"("DailyRewardsInterface.isDebug": true, "DailyRewardsInterface.panelDebug": null)",
         "panelDebug"},
    };
    // Each case has to throw while loading. A scene that loads is reported as a failure and the
    // loop goes on, so one bad case does not hide the others.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            load(scene(c.overrides));
            ADD_FAILURE() << "loaded";
        } catch (const tg::SceneError& e) {
            std::string what = e.what();
            // The scene is handed over as text, yet the message must still name a file, made from
            // the scene's name, as well as the object and the field.
            EXPECT_NE(what.find("MainMenu.json"), std::string::npos) << what;
            EXPECT_NE(what.find("Canvas/DailyRewards"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace tgtest
