/*
 * Checks the date-time functions from tick counts up to clocks. ticks_from_civil is pinned first,
 * against known values and the standard calendar, because the later tests build their expected
 * values with it. Formatting and parsing are then checked apart and against each other. The
 * FakeClock tests move a clock by frames, shifts and sets and compare whole ticks exactly, while
 * the SystemClock test brackets a real reading between two UTC readings. A tick is 100 ns, and a
 * DateTime holds wall time, so UTC is its ticks minus its offset.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tg {
namespace {

constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
// 9999-12-31T23:59:59.9999999, the last tick the text form can hold.
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

// --- ticks_from_civil -------------------------------------------------------

struct KnownTicks {
    int y, mo, d, h, mi, s;
    std::int64_t ticks;
};

TEST(TicksFromCivil, KnownValues) {
    // Tick 0 is midnight on 1 January of year 1. The last row has no fraction, so it lies
    // 9'999'999 ticks, one less than a second, below kMaxTicks.
    const KnownTicks cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1, 1, 2, 0, 0, 0, kTicksPerDay},
        {1, 1, 1, 23, 59, 59, kTicksPerDay - kTicksPerSecond},
        {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000},
        {2000, 1, 1, 0, 0, 0, 630'822'816'000'000'000},
        {2026, 12, 23, 12, 0, 0, 639'336'240'000'000'000},
        {9999, 12, 31, 23, 59, 59, kMaxTicks - (kTicksPerSecond - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.mo << '-' << c.d << ' ' << c.h << ':' << c.mi << ':' << c.s);
        EXPECT_EQ(ticks_from_civil(c.y, c.mo, c.d, c.h, c.mi, c.s), c.ticks);
    }
}

TEST(TicksFromCivil, LeapYearEdges) {
    struct Case {
        int year;
        bool leap;
    };
    // Covers each branch of the Gregorian rule: 2024 and 4 divide by 4, 1900 and 2100 also divide
    // by 100 and are common years, 1600 and 2000 divide by 400 and are leap years again.
    const Case cases[] = {{2000, true}, {1900, false}, {2024, true}, {2023, false},
                          {1600, true}, {2100, false}, {4, true},    {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        // 29 February falls between these two dates only in a leap year, so the gap is two days
        // then and one day otherwise. The year length below catches a leap day that was counted in
        // the wrong year.
        const std::int64_t feb28 = ticks_from_civil(c.year, 2, 28);
        const std::int64_t mar1 = ticks_from_civil(c.year, 3, 1);
        EXPECT_EQ(mar1 - feb28, (c.leap ? 2 : 1) * kTicksPerDay);
        const std::int64_t year_len = ticks_from_civil(c.year + 1, 1, 1) - ticks_from_civil(c.year, 1, 1);
        EXPECT_EQ(year_len, (c.leap ? 366 : 365) * kTicksPerDay);
    }
}

// Every day of the calendar, against the standard library and against the text form.
TEST(TicksFromCivil, EveryDayMatchesStandardCalendar) {
    using namespace std::chrono;
    const sys_days first{year{1} / January / 1};
    const sys_days last{year{9999} / December / 31};
    // Grows by one day per loop pass and never comes from ticks_from_civil, so an error there
    // cannot hide in the expected value.
    std::int64_t expected = 0;
    int failures = 0;
    // Giving up after about five failures keeps one systematic error from printing millions of
    // lines.
    for (sys_days day = first; day <= last && failures < 5; day += days{1}, expected += kTicksPerDay) {
        const year_month_day ymd{day};
        const int y = int(ymd.year());
        const int m = int(unsigned(ymd.month()));
        const int d = int(unsigned(ymd.day()));
        const std::int64_t got = ticks_from_civil(y, m, d);
        if (got != expected) {
            ADD_FAILURE() << y << '-' << m << '-' << d << ": " << got << " != " << expected;
            ++failures;
        }
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
        // Formats the expected ticks rather than the computed ones, so the formatter is judged on
        // its own even when ticks_from_civil is wrong for this day.
        const std::string text = format_round_trip({expected, 0});
        if (text.compare(0, 10, date) != 0) {
            ADD_FAILURE() << "formatted " << text << " for " << date;
            ++failures;
        }
    }
    // The loop adds a day after its last pass too, so the total ends one day beyond 9999-12-31.
    // This also fails if the loop stopped early.
    EXPECT_EQ(expected, ticks_from_civil(9999, 12, 31) + kTicksPerDay);
}

// --- format_round_trip ------------------------------------------------------

struct FormatCase {
    DateTime t;
    const char* text;
};

TEST(FormatRoundTrip, Table) {
    // The ticks are printed as wall time and the offset is only appended, never applied. The
    // fraction is always seven digits: 1'234'500 ticks print as .1234500. An offset of -570
    // minutes splits into 9 h 30 min as -09:30, and -45 must keep its sign although its hour part
    // is zero.
    const FormatCase cases[] = {
        {{0, 0}, "0001-01-01T00:00:00.0000000+00:00"},
        {{1, 0}, "0001-01-01T00:00:00.0000001+00:00"},
        {{kMaxTicks, 0}, "9999-12-31T23:59:59.9999999+00:00"},
        {{ticks_from_civil(2026, 12, 23, 12), 0}, "2026-12-23T12:00:00.0000000+00:00"},
        {{ticks_from_civil(2024, 2, 29, 7, 8, 9) + 1'234'500, 60}, "2024-02-29T07:08:09.1234500+01:00"},
        {{ticks_from_civil(1999, 12, 31, 23, 59, 59) + 9'999'999, -300}, "1999-12-31T23:59:59.9999999-05:00"},
        {{ticks_from_civil(2020, 6, 1), 330}, "2020-06-01T00:00:00.0000000+05:30"},
        {{ticks_from_civil(2020, 6, 1), -570}, "2020-06-01T00:00:00.0000000-09:30"},
        {{ticks_from_civil(2020, 6, 1), 14 * 60}, "2020-06-01T00:00:00.0000000+14:00"},
        {{ticks_from_civil(2020, 6, 1), -14 * 60}, "2020-06-01T00:00:00.0000000-14:00"},
        {{ticks_from_civil(2020, 6, 1), -45}, "2020-06-01T00:00:00.0000000-00:45"},
        {{ticks_from_civil(987, 3, 4, 5, 6, 7), 0}, "0987-03-04T05:06:07.0000000+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_round_trip(c.t), c.text) << "ticks " << c.t.ticks << " offset " << c.t.offset_minutes;
    }
}

// --- parse_round_trip -------------------------------------------------------

struct ParseCase {
    const char* text;
    std::int64_t ticks;
    std::int32_t offset;
};

TEST(ParseRoundTrip, AcceptsValidTexts) {
    const std::int64_t noon = ticks_from_civil(2026, 12, 23, 12);
    // The fraction may have up to seven digits, or none after the point, and each missing digit
    // counts as zero: .05 is 5 hundredths of 10'000'000 ticks, so 500'000. A missing zone, like Z,
    // gives offset 0, and a date alone means midnight.
    const ParseCase cases[] = {
        {"2026-12-23T12:00:00.0000000+00:00", noon, 0},
        {"2026-12-23T12:00:00.0000000Z", noon, 0},
        {"2026-12-23T12:00:00.0000000", noon, 0},
        {"2026-12-23T12:00:00", noon, 0},
        {"2026-12-23T12:00:00Z", noon, 0},
        {"2026-12-23T12:00:00+02:00", noon, 120},
        {"2026-12-23T12:00:00.", noon, 0},
        // Fraction digits are tenths, hundredths, ... not a plain count of ticks.
        {"2026-12-23T12:00:00.5", noon + 5'000'000, 0},
        {"2026-12-23T12:00:00.05", noon + 500'000, 0},
        {"2026-12-23T12:00:00.123", noon + 1'230'000, 0},
        {"2026-12-23T12:00:00.0000001", noon + 1, 0},
        {"2026-12-23T12:00:00.9999999-05:00", noon + 9'999'999, -300},
        // The offset is kept, not applied to the wall time.
        {"2026-12-23T12:00:00.0000000+05:30", noon, 330},
        {"2026-12-23T12:00:00.0000000-09:30", noon, -570},
        {"2026-12-23T12:00:00.0000000+14:00", noon, 840},
        {"2026-12-23T12:00:00.0000000-14:00", noon, -840},
        {"2026-12-23T12:00:00-00:00", noon, 0},
        {"2026-12-23", ticks_from_civil(2026, 12, 23), 0},
        {"0001-01-01", 0, 0},
        {"0001-01-01T00:00:00.0000000+00:00", 0, 0},
        {"9999-12-31T23:59:59.9999999+00:00", kMaxTicks, 0},
        {"2000-02-29T00:00:00", ticks_from_civil(2000, 2, 29), 0},
        {"2024-02-29", ticks_from_civil(2024, 2, 29), 0},
        {"2026-04-30T23:59:59", ticks_from_civil(2026, 4, 30, 23, 59, 59), 0},
        {"2026-01-31T00:00:00", ticks_from_civil(2026, 1, 31), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_round_trip(c.text);
        // ASSERT leaves the test here, because the lines below would otherwise dereference an
        // empty optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->ticks, c.ticks);
        EXPECT_EQ(got->offset_minutes, c.offset);
    }
}

TEST(ParseRoundTrip, RejectsMalformedTexts) {
    // Many rows sit one step beyond an accepted form: 14:01 just past the largest offset of 14:00,
    // eight fraction digits where seven are allowed, 29 February in common years, and a zone after
    // a bare date. Fields have fixed widths, so a one-digit day or hour is refused rather than
    // read as a small number.
    const char* cases[] = {
        "",
        " ",
        "2026",
        "2026-12",
        "2026-12-2",
        "26-12-23",
        "02026-12-23",
        // Out-of-range fields.
        "0000-01-01",
        "2026-00-10",
        "2026-13-01",
        "2026-12-00",
        "2026-12-32",
        "2026-04-31",
        "2026-06-31T00:00:00",
        "2026-02-29",
        "1900-02-29",
        "2100-02-29T00:00:00",
        "2026-02-30",
        "2026-12-23T24:00:00",
        "2026-12-23T12:60:00",
        "2026-12-23T12:00:60",
        "2026-12-23T12:00:00+14:01",
        "2026-12-23T12:00:00-14:30",
        "2026-12-23T12:00:00+15:00",
        "2026-12-23T12:00:00+01:60",
        // Shape.
        "2026-12-23T",
        "2026-12-23T12",
        "2026-12-23T12:00",
        "2026-12-23T1:00:00",
        "2026-12-23 12:00:00",
        "2026-12-23t12:00:00",
        "2026/12/23",
        "2026-12-23T12:00:00.00000000",
        "2026-12-23T12:00:00.12345678+00:00",
        "2026-12-23T12:00:00,5",
        "2026-12-23T12:00:00.5x",
        "2026-12-23T12:00:00z",
        "2026-12-23T12:00:00ZZ",
        "2026-12-23T12:00:00Z+00:00",
        "2026-12-23T12:00:00+0000",
        "2026-12-23T12:00:00+00",
        "2026-12-23T12:00:00+",
        "2026-12-23T12:00:00+00:00 ",
        "2026-12-23T12:00:00+00:00x",
        "2026-12-23T12:00:00.0000000+00:00:00",
        "2026-12-23x",
        " 2026-12-23",
        "2026-12-23Z",
        // Non-digits where digits belong, including signs that a number parser would take.
        "2O26-12-23",
        "2026-1a-23",
        "2026-12-23T1 :00:00",
        "2026-12-23T+1:00:00",
        "-026-12-23",
        "+026-12-23",
        "2026-12-23T12:00:00+0a:00",
        "2026-12-23T12:00:00.-5",
    };
    for (const char* text : cases) {
        EXPECT_EQ(parse_round_trip(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(ParseRoundTrip, StopsAtTheGivenLength) {
    // The view's end is the end of the text, even when more characters follow in memory.
    const std::string text = "2026-12-23T12:00:00.0000000+00:00junk";
    // The full form takes 33 characters: 19 for date and time, 8 for the point and fraction, 6 for
    // the offset.
    const auto got = parse_round_trip(std::string_view(text).substr(0, 33));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->ticks, ticks_from_civil(2026, 12, 23, 12));
    // One character less leaves the offset as "+00:0". The missing digit does exist in memory
    // right after the view, so a parser that read past the end would wrongly accept this.
    EXPECT_EQ(parse_round_trip(std::string_view(text).substr(0, 32)), std::nullopt);
}

// --- round trip -------------------------------------------------------------

TEST(RoundTrip, ParseOfFormatGivesBackTheValue) {
    // The ends of the range, the largest offsets and the ticks around a leap day. The 1900 row is
    // the last tick of 28 February, since 1900 has no 29th, with an offset of one minute west. The
    // row with kMaxTicks and -840 is past year 9999 in UTC, yet its text still holds the wall time
    // and must survive.
    std::vector<DateTime> values = {
        {0, 0},
        {1, 0},
        {kMaxTicks, 0},
        {kMaxTicks, -840},
        {ticks_from_civil(2000, 2, 29, 23, 59, 59) + 9'999'999, 840},
        {ticks_from_civil(1900, 3, 1) - 1, -1},
        {ticks_from_civil(1970, 1, 1), 0},
        {ticks_from_civil(2026, 12, 23, 12), 60},
    };
    // A spread across the whole range with arbitrary sub-second parts and offsets.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        // A fixed starting state gives the same values on every run, so a failure can be repeated.
        // The unsigned product is meant to wrap, which is well defined.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The remainder by kMaxTicks + 1 gives 0 to kMaxTicks inclusive, so every generated value
        // fits the text form.
        const auto ticks = static_cast<std::int64_t>((state >> 1) % static_cast<std::uint64_t>(kMaxTicks + 1));
        // The remainder by 1681 is 0 to 1680, so the offset runs from -840 to 840 minutes, the
        // -14:00 to +14:00 that the parser accepts.
        const auto offset = static_cast<std::int32_t>(static_cast<int>((state >> 20) % 1681) - 840);
        values.push_back({ticks, offset});
    }
    for (const auto& v : values) {
        const std::string text = format_round_trip(v);
        const auto back = parse_round_trip(text);
        // Stops at the first bad value, since one fault could otherwise be reported for thousands
        // of them.
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(back->ticks, v.ticks) << text;
        ASSERT_EQ(back->offset_minutes, v.offset_minutes) << text;
        ASSERT_EQ(format_round_trip(*back), text);
    }
}

TEST(RoundTrip, ShortFormsFormatToTheFullForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2026-12-23", "2026-12-23T00:00:00.0000000+00:00"},
        {"2026-12-23T08:09:10Z", "2026-12-23T08:09:10.0000000+00:00"},
        {"2026-12-23T08:09:10.42-03:00", "2026-12-23T08:09:10.4200000-03:00"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_round_trip(c.in);
        ASSERT_TRUE(parsed.has_value()) << c.in;
        EXPECT_EQ(format_round_trip(*parsed), c.out);
    }
}

// --- FakeClock --------------------------------------------------------------

const DateTime kStart{ticks_from_civil(2026, 12, 23, 12), 60};

TEST(FakeClock, StartsWhereToldAndStaysPut) {
    FakeClock clock(kStart);
    EXPECT_EQ(clock.now().ticks, kStart.ticks);
    EXPECT_EQ(clock.now().offset_minutes, kStart.offset_minutes);
    // A second reading, to show that now() itself does not move the clock.
    EXPECT_EQ(clock.now().ticks, kStart.ticks);
}

TEST(FakeClock, ManySmallFramesAddUpExactly) {
    struct Case {
        double frame;
        int count;
        std::int64_t expected;
    };
    // At 1/60 s a frame is 166'666.67 ticks, so cutting the fraction off each time would lose
    // 2'400 ticks over the 3'600 frames of that row. The expected totals are therefore reached
    // only if the part below one tick is carried from frame to frame. At 1e-8 s it takes ten
    // frames to make a single tick.
    const Case cases[] = {
        {0.01, 360'000, 3600 * kTicksPerSecond},
        {1.0 / 60.0, 60 * 60, 60 * kTicksPerSecond},
        {1.0 / 30.0, 30 * 600, 600 * kTicksPerSecond},
        {0.1, 10'000, 1000 * kTicksPerSecond},
        {0.016, 125'000, 2000 * kTicksPerSecond},
        // Half a tick per frame: only the remainder can carry it.
        {0.5e-7, 1000, 500},
        {1e-8, 100'000, 10'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.frame);
        FakeClock clock(kStart);
        for (int i = 0; i < c.count; ++i) clock.advance(c.frame);
        EXPECT_EQ(clock.now().ticks - kStart.ticks, c.expected);
        EXPECT_EQ(clock.now().offset_minutes, kStart.offset_minutes);
    }
}

TEST(FakeClock, NeverRunsAheadMidway) {
    // Partway through, the clock shows the whole ticks elapsed so far, never a rounded-up one.
    FakeClock clock(kStart);
    clock.advance(0.5e-7);
    EXPECT_EQ(clock.now().ticks, kStart.ticks);
    clock.advance(0.5e-7);
    EXPECT_EQ(clock.now().ticks, kStart.ticks + 1);
    // The two half ticks made one whole tick and left nothing over. This frame adds 166'666.67
    // ticks, of which 166'666 may show, where rounding would give 166'667.
    clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now().ticks, kStart.ticks + 1 + 166'666);
}

TEST(FakeClock, NegativeShiftsMoveBack) {
    struct Case {
        double seconds;
        std::int64_t delta;
    };
    // The last row goes back 730'000 days, a little less than 2'000 calendar years, so it still
    // lands after the start of year 1 and is not refused.
    const Case cases[] = {
        {-3600.0, -kTicksPerHour},
        {-5 * 3600.0, -5 * kTicksPerHour},
        {-24 * 3600.0, -kTicksPerDay},
        {-0.25, -kTicksPerSecond / 4},
        {-1e-7, -1},
        {-365.0 * 86400 * 2000, -365LL * 2000 * kTicksPerDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        FakeClock clock(kStart);
        clock.shift(c.seconds);
        EXPECT_EQ(clock.now().ticks - kStart.ticks, c.delta);
        EXPECT_EQ(clock.now().offset_minutes, kStart.offset_minutes);
    }
}

TEST(FakeClock, LongShiftsKeepEveryTick) {
    // An odd count of seconds this large has no exact tick count as a double.
    const DateTime late{ticks_from_civil(9999, 12, 31), 0};
    // The seconds are exact as a double, but as ticks they come to about 3e18, where neighbouring
    // doubles are 512 apart. A plain floating-point product would therefore miss the integer
    // result expected below. The shift spans about 9'500 years, so from the end of 9999 it stays
    // inside the calendar.
    const double seconds = 300'000'000'001.0;
    FakeClock clock(late);
    clock.shift(-seconds);
    EXPECT_EQ(late.ticks - clock.now().ticks, 300'000'000'001LL * kTicksPerSecond);
    clock.shift(seconds);
    // Shifting forward by the same amount must undo the first shift to the tick, with no error
    // left behind.
    EXPECT_EQ(clock.now().ticks, late.ticks);
}

TEST(FakeClock, ShiftBackAmidFramesKeepsTheTotal) {
    FakeClock clock(kStart);
    for (int i = 0; i < 90; ++i) clock.advance(1.0 / 60.0);  // 1.5 s
    clock.shift(-2 * 3600.0);
    for (int i = 0; i < 90; ++i) clock.advance(1.0 / 60.0);  // 1.5 s
    // Two runs of 1.5 s make 3 s, less the two hours shifted back. Frames leave part of a tick
    // pending, so the shift between the runs must neither drop that part nor count it twice.
    EXPECT_EQ(clock.now().ticks - kStart.ticks, 3 * kTicksPerSecond - 2 * kTicksPerHour);
}

TEST(FakeClock, SetDropsTheCarriedRemainder) {
    FakeClock clock(kStart);
    clock.advance(0.5e-7);
    const DateTime other{ticks_from_civil(2027, 1, 1), -300};
    // Setting replaces both ticks and offset and starts counting afresh, so the half tick from the
    // frame above must not survive it.
    clock.set(other);
    EXPECT_EQ(clock.now().ticks, other.ticks);
    EXPECT_EQ(clock.now().offset_minutes, -300);
    clock.advance(0.5e-7);
    EXPECT_EQ(clock.now().ticks, other.ticks);  // a leftover half tick would have made this one
}

TEST(FakeClock, NeverLeavesTheCalendar) {
    const DateTime first{kMinTicks, 0};
    const DateTime last{kMaxTicks, 0};
    EXPECT_EQ(format_round_trip(last), "9999-12-31T23:59:59.9999999+00:00");
    struct Case {
        const char* name;
        DateTime start;
        // 4e11 s is 4e18 ticks, which fits a 64-bit integer but is longer than the whole calendar
        // of about 3.16e18. 1e300 s has no 64-bit tick count at all, so it has to be refused
        // before any conversion to an integer.
        double seconds;
        // What shift() must return. The calendar limits hold for UTC as well as wall time: in the
        // last row the shift would give 00:30 on the first day, but the offset of 120 minutes puts
        // that before year 1 in UTC, so it is refused.
        bool moves;
    } cases[] = {
        {"to the last tick", {kMaxTicks - 1, 0}, 1e-7, true},
        {"past the last tick", last, 1e-7, false},
        {"back to the first tick", {kMinTicks + kTicksPerSecond, 0}, -1.0, true},
        {"before the first tick", first, -1e-7, false},
        {"the longest shift, from the end", last, 4e11, false},
        {"the longest shift back, from the start", first, -4e11, false},
        {"past any shift", kStart, 1e300, false},
        {"before year 1 in UTC", {kMinTicks + kTicksPerHour, 120}, -1800.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock(c.start);
        EXPECT_EQ(clock.shift(c.seconds), c.moves);
        // Ticks must stay the same exactly when the shift is refused, so a refused shift cannot
        // move the clock part of the way.
        EXPECT_EQ(clock.now().ticks == c.start.ticks, !c.moves);
    }
    // Shifts that each fit but add up past the end are refused one by one.
    FakeClock clock(DateTime{ticks_from_civil(9000, 1, 1), 0});
    EXPECT_TRUE(clock.shift(1e10));
    // A refused shift must leave no trace. If both were added up, about 2.9e18 ticks plus twice
    // 4e18 would exceed the 64-bit range.
    EXPECT_FALSE(clock.shift(4e11));
    EXPECT_FALSE(clock.shift(4e11));
    EXPECT_EQ(clock.now().ticks, ticks_from_civil(9000, 1, 1) + 10'000'000'000LL * kTicksPerSecond);

    // Starts half a second before the end and is asked for a whole second of frames. Only the
    // upper bound is checked, not the exact tick at which it stops.
    FakeClock at_end(DateTime{kMaxTicks - kTicksPerSecond / 2, 0});
    for (int i = 0; i < 60; ++i) at_end.advance(1.0 / 60.0);
    EXPECT_LE(at_end.now().ticks, kMaxTicks) << "frames stop at the end of the calendar";
    // The wall time is the last valid tick, but an offset of -60 minutes puts it an hour past the
    // end in UTC, so set() refuses it.
    EXPECT_FALSE(FakeClock(kStart).set(DateTime{kMaxTicks, -60}));
    EXPECT_TRUE(in_calendar(kStart));
    EXPECT_FALSE(in_calendar(DateTime{-1, 0}));
}

TEST(FakeClock, IgnoresNonFiniteFrames) {
    FakeClock clock(kStart);
    clock.advance(std::numeric_limits<double>::quiet_NaN());
    clock.advance(std::numeric_limits<double>::infinity());
    // Adding NaN or infinity to the carried remainder would spoil every later sum, so an ordinary
    // frame afterwards must still count exactly one second.
    clock.advance(1.0);
    EXPECT_EQ(clock.now().ticks, kStart.ticks + kTicksPerSecond);
}

// --- SystemClock ------------------------------------------------------------

// Pins the process time zone for one test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The value is copied before setenv() runs, because changing the variable may invalidate
        // the pointer that getenv() returned.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // A variable that was not set before is removed rather than left empty. tzset() comes last so
    // that the C library takes up the restored zone.
    ~ScopedTimeZone() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty string.
    std::optional<std::string> saved_;
};

std::int64_t utc_ticks_now() {
    using namespace std::chrono;
    // The system clock counts from 1970-01-01 UTC. Dividing nanoseconds by 100 gives ticks, and
    // the constant added below is the tick count of that date, the same as in the KnownValues
    // table.
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return 621'355'968'000'000'000 + since / 100;
}

TEST(SystemClock, ReportsWallTimeAndOffsetOfTheZone) {
    struct Case {
        const char* tz;  // POSIX zone text: the sign is west-positive
        std::int32_t offset;
    };
    // Because the sign is west-positive, "XST-05:30" lies 5 h 30 min east of UTC and must report
    // +330, while "YST09" lies nine hours west and reports -540.
    const Case cases[] = {{"UTC0", 0}, {"XST-05:30", 330}, {"YST09", -540}, {"ZST-14", 840}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // Lives for one loop pass, so the old zone is back before the next case sets its own.
        ScopedTimeZone zone(c.tz);
        const std::int64_t before = utc_ticks_now();
        const DateTime now = SystemClock{}.now();
        const std::int64_t after = utc_ticks_now();
        EXPECT_EQ(now.offset_minutes, c.offset);
        // Ordering only: the local reading minus its offset lies between two UTC readings.
        const std::int64_t as_utc = now.ticks - std::int64_t{now.offset_minutes} * kTicksPerMinute;
        EXPECT_LE(before, as_utc);
        EXPECT_LE(as_utc, after);
        EXPECT_TRUE(parse_round_trip(format_round_trip(now)).has_value());
    }
}

}  // namespace
}  // namespace tg
