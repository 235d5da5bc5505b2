// The truck advert cooldowns: their countdown texts, their ready answers around the end of a wait,
// their saved click times, and their independence, through the real game's garage.
#include "frontend/garage_fixture.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

// The seconds are rounded to the nearest whole number before they are split into parts: 1.4 gives
// 01, and 3599.6 becomes 3600, a full hour. Hours do not wrap at 24, so 30 * 3600 + 59 reads
// "30:00: 59".
TEST(CooldownText, HoursUnpaddedMinutesAndSecondsInTwoDigits) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {1.4f, "0:00: 01"},
        {0.3f, "0:00: 00"},
        {2 * 3600 + 5 * 60 + 7, "2:05: 07"},
        {30 * 3600 + 59, "30:00: 59"},
        {59.6f, "0:01: 00"},         // rounds up into the next minute, never ": 60"
        {3599.6f, "1:00: 00"},
        {86399.98f, "24:00: 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::cooldown_text(c.seconds), c.text) << c.seconds;
}

// The whole text has to be digits and fit an unsigned 64-bit number. The largest such value is
// accepted, and one more gives nullopt instead of wrapping round to 0.
TEST(CooldownText, SavedClickTimesAreDecimalDigitsOnly) {
    EXPECT_EQ(tg::parse_click_ticks("0"), 0u);
    EXPECT_EQ(tg::parse_click_ticks("639015084000000000"), 639015084000000000u);
    EXPECT_EQ(tg::parse_click_ticks("18446744073709551615"), 18446744073709551615u);
    for (const char* bad : {"", "-1", "12a", " 12", "1.5", "18446744073709551616"})
        EXPECT_EQ(tg::parse_click_ticks(bad), std::nullopt) << bad;
}

class TruckCooldowns : public GarageTest {
protected:
    // A second is 10,000,000 ticks, and the added half rounds to the nearest tick: 60.001 s is
    // 600,010,000 ticks. This rounding suits offsets of zero or more.
    tg::DateTime at_offset(const tg::DateTime& t, double seconds) {
        return tg::DateTime{t.ticks + static_cast<std::int64_t>(seconds * 1e7 + 0.5), t.offset_minutes};
    }
    // Sets the clock so that the next frame lands at T + seconds.
    void frame_at(const tg::DateTime& t, double seconds) {
        // The frame moves the clock on by dt itself, so the clock is set one dt early.
        clock().set(at_offset(t, seconds - game->dt));
        game->frames(1);
    }
    std::string timer_text() { return text(time_bar(1) + "/TimerVS"); }
    std::string status_text() { return timer().RewardStatusText->text; }
    tg::DailyReward1& timer() { return *tg::DailyReward1::instance; }
};

TEST_F(TruckCooldowns, AOneMinuteWaitCountsDownAndIsReadyOnlyAfterItsEnd) {
    start_in_garage();
    store().set_int(keys::Vehicle2, 1);
    tap(truck_button(2));
    ASSERT_TRUE(shown(time_bar(1))) << "an owned truck shows its cooldown";
    // The wait is in milliseconds, so this makes it one minute.
    timer().msToWait = 60000.0f;
    tg::DateTime t = clock().now();
    timer().Click1();
    EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, 1)), std::to_string(t.ticks));

    // 1.4 s are left, which rounds to 01.
    frame_at(t, 58.6);
    EXPECT_FALSE(timer().Ready1());
    EXPECT_EQ(timer_text(), "0:00: 01");
    EXPECT_EQ(status_text(), "rewarded add will be back after 0:00: 01");

    // The clock is moved here without a frame, so Ready1() must work out its answer from the clock
    // when asked. The wait has to be exceeded, not just reached.
    clock().set(at_offset(t, 60.0));
    EXPECT_FALSE(timer().Ready1()) << "no time left is not yet ready";
    clock().set(at_offset(t, 60.001));
    EXPECT_TRUE(timer().Ready1());
    EXPECT_TRUE(timer().checkunlockreward);
    // The texts change only with a frame, so one is run before they are read.
    frame_at(t, 60.5);
    EXPECT_EQ(timer_text(), " ");
    EXPECT_EQ(status_text(), "rewarded add will be back after 0:00: 01") << "the sentence keeps its last countdown";
}

TEST_F(TruckCooldowns, TheTimersAreIndependent) {
    start_in_garage();
    tg::DailyReward1::instance->Click1();
    EXPECT_FALSE(tg::DailyReward1::instance->Ready1());
    EXPECT_TRUE(tg::DailyReward2::instance->Ready2());
    EXPECT_TRUE(tg::DailyReward3::instance->Ready3());
    EXPECT_TRUE(tg::DailyReward4::instance->Ready4());
    EXPECT_TRUE(tg::DailyReward5::instance->Ready5());
    // "0" is the click time of a timer not yet used; the click on the first timer must leave it
    // alone.
    EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, 2)), "0");
}

TEST_F(TruckCooldowns, AClickTimeThatIsNotANumberIsReportedAndLeavesTheAdvertReady) {
    launch_on_disk();
    // Marks the timer as already set up. Otherwise opening the garage would write a starting value
    // over the text stored below.
    store().set_int(keys::indexed(keys::FirstTime, 3), 1);
    store().set_string(keys::indexed(keys::LastTimeClicked, 3), "soon");
    open_garage();
    EXPECT_TRUE(tg::DailyReward3::instance->Ready3());
    EXPECT_TRUE(game->log().contains("DailyReward3: LastTimeClicked3 holds \"soon\", not a time; the advert is ready"));
    EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, 3)), "soon") << "left as found";
    // A click replaces the unreadable text, so the timer recovers by itself.
    tg::DailyReward3::instance->Click3();
    EXPECT_NE(store().get_string(keys::indexed(keys::LastTimeClicked, 3)), "soon");
}

TEST_F(TruckCooldowns, ASetUpTimerKeepsItsSavedClickTime) {
    launch_on_disk();
    // Ten seconds before now, at 10,000,000 ticks a second.
    std::string later = std::to_string(clock().now().ticks - 10LL * 10'000'000);
    store().set_int(keys::indexed(keys::FirstTime, 4), 1);
    store().set_string(keys::indexed(keys::LastTimeClicked, 4), later);
    open_garage();
    EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, 4)), later) << "set up once, never again";
    EXPECT_FALSE(tg::DailyReward4::instance->Ready4()) << "10 s into a day's wait";
}

}  // namespace
}  // namespace tgtest
