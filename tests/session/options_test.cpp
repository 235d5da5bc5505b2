// The command line: good values reach the options, bad ones are a clear error with exit code 2.
#include <gtest/gtest.h>

#include "session/options.h"

using namespace tg;

namespace {

// Passes argument lists to parse_options and checks the ParseResult. Good lists fill options,
// while bad ones leave it empty and set exit code 2 with a message that names the fault. Help also
// leaves options empty but has exit code 0, so a caller needs the code to tell the two apart. The
// variant stays unset unless it is given, which leaves the choice to the game file.
TEST(Options, DefaultsAndGoodValues) {
    ParseResult d = parse_options({});
    ASSERT_TRUE(d.options);
    EXPECT_DOUBLE_EQ(d.options->dt, 1.0 / 60.0);
    // No frame limit is an empty optional, so it cannot be confused with a limit of 0, which is
    // checked further down.
    EXPECT_FALSE(d.options->frames);
    EXPECT_TRUE(d.options->data_dir.empty());

    ParseResult r = parse_options({"--headless", "--dt", "0.01", "--data-dir", "/tmp/x", "--memory-mb", "2048",
                                   "--offline", "--clock", "2026-12-23T09:30:00Z", "--seed", "7", "--frames", "0",
                                   "--window", "800x600"});
    ASSERT_TRUE(r.options) << r.message;
    // Refers into r, which is a named variable and so outlives the checks below.
    const Options& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.dt, 0.01);
    EXPECT_EQ(o.data_dir, "/tmp/x");
    EXPECT_EQ(o.memory_mb, 2048);
    EXPECT_TRUE(o.offline);
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->ticks, ticks_from_civil(2026, 12, 23, 9, 30));
    EXPECT_EQ(o.seed, 7u);
    // This is 2^64 - 1, the top of an unsigned 64-bit seed. The next number up is among the bad
    // values.
    EXPECT_EQ(parse_options({"--seed", "18446744073709551615"}).options->seed, 18446744073709551615u);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.window_width, 800);
    EXPECT_EQ(o.window_height, 600);
    // Just under the limit of 1/3 second, so it is accepted, while 0.5 is refused.
    EXPECT_TRUE(parse_options({"--dt", "0.3333"}).options);

    EXPECT_FALSE(o.autoplay);
    ParseResult bot = parse_options({"--autoplay"});
    ASSERT_TRUE(bot.options);
    EXPECT_TRUE(bot.options->autoplay);
    // Five is the default when --autoplay-levels is not given.
    EXPECT_EQ(bot.options->autoplay_levels, 5);
    // Both ends of the range and a value between them. The numbers just outside, 0 and 6, are in
    // the table of bad values.
    for (int n : {1, 3, 5}) {
        ParseResult some = parse_options({"--autoplay", "--autoplay-levels", std::to_string(n)});
        ASSERT_TRUE(some.options) << some.message;
        EXPECT_EQ(some.options->autoplay_levels, n);
    }
}

// Each row must fail with code 2, and its message must contain the given fragment, in most rows
// the option's name.
TEST(Options, BadValuesExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message_part;
    };
    // The clock rows with an offset are valid as written but leave the calendar in UTC: one minute
    // before the start of year 1, and 59 seconds into year 10000. 30 February is refused as a day
    // that does not exist. Some faults lie between options: --screenshot alone is answered with a
    // message about --frames, and --autoplay-levels alone with one about --autoplay.
    const Case cases[] = {
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "-0.5"}, "--dt"},
        {{"--dt", "fast"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--dt", "0.5"}, "at most 1/3"},  // the engine would cut such frames short
        {{"--memory-mb", "0"}, "--memory-mb"},
        {{"--memory-mb", "lots"}, "--memory-mb"},
        {{"--clock", "yesterday"}, "--clock"},
        {{"--clock", "2026-02-30T10:00:00"}, "--clock"},
        {{"--clock", ""}, "--clock"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},  // not "no limit"
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--memory-mb", "-5"}, "--memory-mb"},
        {{"--memory-mb", "99999999999"}, "--memory-mb"},
        {{"--memory-mb", "0x800"}, "--memory-mb"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "seven"}, "--seed"},
        {{"--window", "big"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--screenshot", "a.png"}, "--frames"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--clock", "0001-01-01T00:00:00+00:01"}, "outside the calendar"},
        {{"--clock", "9999-12-31T23:59:59-00:01"}, "outside the calendar"},
        {{"--no-such-option"}, "--no-such-option"},
        {{"--variant", "arcade"}, "--variant must be delivery or missions, got \"arcade\""},
        {{"--variant", "Missions"}, "--variant"},
        {{"--variant", ""}, "--variant"},
        {{"--autoplay", "--autoplay-levels", "0"}, "--autoplay-levels must be a whole number from 1 to 5, got \"0\""},
        {{"--autoplay", "--autoplay-levels", "6"}, "--autoplay-levels must be"},
        {{"--autoplay", "--autoplay-levels", "two"}, "--autoplay-levels must be"},
        {{"--autoplay", "--autoplay-levels", "1.5"}, "--autoplay-levels must be"},
        {{"--autoplay", "--autoplay-levels", ""}, "--autoplay-levels must be"},
        {{"--autoplay-levels", "2"}, "--autoplay-levels needs --autoplay"},
        {{"--autoplay", "--script", "a.qa"}, "--autoplay and --script"},
        {{"--autoplay", "--frames", "5", "--screenshot", "a.png"}, "--screenshot is for --frames runs"},
        // A value left out does not take the next option as the value.
        {{"--scene", "--data-dir", "/tmp/save"}, "--scene needs a value, got the option --data-dir"},
        {{"--headless", "--window", "--fullscreen"}, "--window needs a value, got the option --fullscreen"},
        {{"--data-dir", "--verbose"}, "--data-dir needs a value, got the option --verbose"},
    };
    for (const Case& c : cases) {
        ParseResult r = parse_options(c.args);
        // Shows the first two arguments in a failure. The size check is needed because
        // --no-such-option stands alone, and front() needs at least one argument in every row.
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_FALSE(r.options);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.message.find(c.message_part), std::string::npos) << r.message;
    }
}

// An unset variant has to stay distinct from delivery: if the parser filled in a default, it would
// override a game file that says missions.
TEST(Options, TheVariantOverridesTheGameFileOnlyWhenGiven) {
    EXPECT_FALSE(parse_options({}).options->variant);
    EXPECT_EQ(parse_options({"--variant", "missions"}).options->variant, GameVariant::Missions);
    EXPECT_EQ(parse_options({"--variant", "delivery"}).options->variant, GameVariant::Delivery);
}

// The message is the help text itself, recognised by an option it must list.
TEST(Options, HelpExitsWithZero) {
    ParseResult r = parse_options({"--help"});
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.message.find("--data-dir"), std::string::npos);
}

}  // namespace
