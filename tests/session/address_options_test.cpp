// The browser build's options come from its address: good parts make the command line's
// options, bad ones are left out with a line saying why, and the game still starts.
#include <algorithm>

#include <gtest/gtest.h>

#include "session/address_options.h"

using namespace tg;

namespace {

// Runs a query string through options_from_address and checks the results it gives back. The args
// list starts with the page's own arguments and gains those made from the good parts, while errors
// holds one line for each part left out. The options must equal what parse_options makes of the
// same args, so the address cannot drift from the command line. Two results stay outside args: the
// clock speed, and the script name asked for. The last tests cover the helpers that decode escapes
// and shorten text for display.
const std::vector<std::string> kBase = {"--data-dir", "/data"};

// Fixes the page's arguments and the script folder, so a case varies only in its query. The folder
// and the .qa ending are put around the name: script=main_menu becomes /qa/main_menu.qa.
AddressOptions from(std::string_view query) { return options_from_address(query, kBase, "/qa"); }

// Puts each line on its own row, so a failed count of errors prints the messages themselves.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// Arguments follow the order of the parts in the address: "?seed=7&autoplay" gives --seed 7 before
// --autoplay, and the swapped address would give them the other way round.
TEST(AddressOptions, GoodAddressesMakeTheCommandLinesOptions) {
    struct Case {
        const char* query;
        std::vector<std::string> extra_args;  // after the page's own
    };
    // A level count makes three arguments from one part: autoplay=5 becomes --autoplay,
    // --autoplay-levels and 5, as the count is a separate option on the command line. The long
    // seed is 2^64 - 1, the largest unsigned 64-bit value. %6D is the letter m, so the escaped
    // script name gives the same path as the plain one.
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?autoplay", {"--autoplay"}},
        {"autoplay", {"--autoplay"}},  // without its '?'
        {"?autoplay=1", {"--autoplay", "--autoplay-levels", "1"}},
        {"?autoplay=5&seed=42", {"--autoplay", "--autoplay-levels", "5", "--seed", "42"}},
        {"?seed=7&autoplay", {"--seed", "7", "--autoplay"}},
        {"?script=main_menu", {"--script", "/qa/main_menu.qa"}},
        {"?script=drive-from_menu2", {"--script", "/qa/drive-from_menu2.qa"}},
        {"?script=%6Dain_menu", {"--script", "/qa/main_menu.qa"}},  // escapes are read
        {"?seed=18446744073709551615", {"--seed", "18446744073709551615"}},
        {"?&&seed=3&", {"--seed", "3"}},  // empty parts are nothing
        {"?seed=3#top", {"--seed", "3"}},  // the fragment belongs to the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        AddressOptions a = from(c.query);
        // Compares with an empty list and does not stop the test, so the arguments of the same
        // case are still checked after an unexpected error.
        EXPECT_EQ(a.errors, std::vector<std::string>{}) << joined(a.errors);
        std::vector<std::string> want = kBase;
        want.insert(want.end(), c.extra_args.begin(), c.extra_args.end());
        // Whole lists are compared, so a wrong order, a repeated argument or an extra one fails
        // too.
        EXPECT_EQ(a.args, want);
        // The options are exactly what the command line makes of those arguments.
        ParseResult p = parse_options(want);
        // The lines below read through p.options, so the test has to stop here when it is empty.
        ASSERT_TRUE(p.options);
        EXPECT_EQ(a.options.autoplay, p.options->autoplay);
        EXPECT_EQ(a.options.autoplay_levels, p.options->autoplay_levels);
        EXPECT_EQ(a.options.seed, p.options->seed);
        EXPECT_EQ(a.options.script, p.options->script);
        // The base arguments must survive every query, the empty one included.
        EXPECT_EQ(a.options.data_dir, "/data");
    }
    // Without a number no --autoplay-levels is passed, so the 5 comes from the parser's default.
    AddressOptions all = from("?autoplay");
    EXPECT_EQ(all.options.autoplay_levels, 5);  // every level
}

// A bad part takes all of its own arguments with it: autoplay=6 leaves neither --autoplay nor
// --autoplay-levels, while seed=2 beside it is kept.
TEST(AddressOptions, BadPartsAreLeftOutWithAReasonAndTheRestStays) {
    struct Case {
        const char* query;
        std::vector<std::string> extra_args;  // what is kept
        const char* reason_part;
    };
    // Names and values are checked after decoding: %2F turns into a slash and is refused like a
    // typed one, and the key se%2ed is reported as se.d. The seed ending in 616 is 2^64, one more
    // than fits. For parts that clash or repeat, the earlier one stays, so autoplay&script keeps
    // autoplay.
    const Case cases[] = {
        {"?autoplay=0", {}, "--autoplay-levels must be a whole number from 1 to 5"},
        {"?autoplay=6&seed=2", {"--seed", "2"}, "from 1 to 5"},
        {"?autoplay=two", {}, "from 1 to 5"},
        {"?autoplay=", {}, "from 1 to 5"},
        {"?seed=-1", {}, "--seed must be a whole number"},
        {"?seed=0x10", {}, "--seed must be a whole number"},
        {"?seed=18446744073709551616", {}, "--seed must be a whole number"},
        {"?seed", {}, "seed needs a value"},
        {"?seed=", {}, "seed needs a value"},
        {"?script", {}, "script needs a value"},
        {"?script=../../data/save", {}, "letters, digits, - and _"},  // a name, never a path
        {"?script=/etc/passwd", {}, "letters, digits, - and _"},
        {"?script=main%2Fmenu", {}, "letters, digits, - and _"},
        {"?script=a%00b", {}, "letters, digits, - and _"},
        {"?autoplay&script=main_menu", {"--autoplay"}, "--autoplay and --script cannot run together"},
        {"?seed=1&seed=2", {"--seed", "1"}, "seed"},  // the first one counts
        {"?level=3&seed=4", {"--seed", "4"}, "unknown option \"level\""},
        {"?data-dir=/tmp", {}, "unknown option \"data-dir\""},  // only the address's own options
        {"?seed=%zz", {}, "broken % escape"},
        {"?seed=5%", {}, "broken % escape"},
        {"?se%2ed=5", {}, "unknown option \"se.d\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        AddressOptions a = from(c.query);
        // Exactly one line is expected, which also shows that the parts kept raise no complaint.
        // The test must stop on another count because errors[0] is read next.
        ASSERT_EQ(a.errors.size(), 1u) << joined(a.errors);
        EXPECT_NE(a.errors[0].find(c.reason_part), std::string::npos) << a.errors[0];
        EXPECT_NE(a.errors[0].find("left out"), std::string::npos) << a.errors[0];
        EXPECT_EQ(a.errors[0].find('\n'), std::string::npos) << "one console line";
        std::vector<std::string> want = kBase;
        want.insert(want.end(), c.extra_args.begin(), c.extra_args.end());
        EXPECT_EQ(a.args, want);
        // What remains must be a command line that parses by itself, even after one of two
        // clashing parts was dropped.
        ASSERT_TRUE(parse_options(a.args).options);
    }
}

// The game's clock against the page's: the browser's own option, which makes no flag.
TEST(AddressOptions, SpeedRunsTheClockFasterAndABadOneIsOne) {
    struct Case {
        std::string query;
        int speed;
        bool error;
    };
    const std::vector<Case> cases = {
        {"", 1, false},          {"?speed=1", 1, false},  {"?speed=4&autoplay=1", 4, false},
        {"?speed=8", 8, false},  {"?speed=0", 1, true},   {"?speed=9", 1, true},
        {"?speed=12", 1, true},  {"?speed=-2", 1, true},  {"?speed=2.5", 1, true},
        {"?speed", 1, true},     {"?speed=", 1, true},    {"?speed=%34", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        AddressOptions a = from(c.query);
        EXPECT_EQ(a.speed, c.speed);
        ASSERT_EQ(a.errors.size(), c.error ? 1u : 0u) << joined(a.errors);
        if (c.error) {
            EXPECT_NE(a.errors[0].find("speed takes a whole number from 1 to 8"), std::string::npos);
        }
        // Speed travels only in its own field, so the flag must be absent for good and bad values
        // alike.
        EXPECT_EQ(std::count(a.args.begin(), a.args.end(), std::string("--speed")), 0);
    }
    // The part next to speed still makes its arguments, and speed leaves no gap or stray value
    // among them.
    EXPECT_EQ(from("?speed=4&autoplay=1").args,
              (std::vector<std::string>{"--data-dir", "/data", "--autoplay", "--autoplay-levels", "1"}));
}

// The key decodes to a line feed and a terminal escape sequence, neither of which may reach the
// console line as it is.
TEST(AddressOptions, ShownTextStaysOnePrintableLine) {
    AddressOptions a = from("?x%0Ay%1B%5B2J=1");
    ASSERT_EQ(a.errors.size(), 1u);
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be negative
    // and fail the comparison.
    for (char c : a.errors[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << a.errors[0];
    std::string long_key(500, 'k');
    AddressOptions b = from("?" + long_key);
    ASSERT_EQ(b.errors.size(), 1u);
    // A 500-character key has to be shortened in the message for the whole line to stay under 300.
    EXPECT_LT(b.errors[0].size(), 300u);
}

// The page says which script it could not run, so the name is kept even when the part is not.
TEST(AddressOptions, KeepsTheScriptNameAskedForEvenWhenLeftOut) {
    struct Case {
        const char* query;
        std::optional<std::string> asked;
        bool runs;  // the command line got --script
    };
    const Case cases[] = {
        {"?seed=3", std::nullopt, false},
        {"?script=main_menu", "main_menu", true},
        {"?script=no_such_script", "no_such_script", true},  // whether it exists is the page's to find out
        {"?script=../../etc/passwd", "../../etc/passwd", false},
        {"?script", "", false},
        {"?script=", "", false},
        {"?script=a%0Ab", "a?b", false},
        {"?script=first&script=second", "first", true},
        {"?autoplay&script=main_menu", "main_menu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        AddressOptions a = from(c.query);
        // The optional itself is compared, so nullopt and an empty name count as different. In
        // "a%0Ab" the decoded line feed is shown as a question mark.
        EXPECT_EQ(a.script_asked, c.asked);
        EXPECT_EQ(!a.options.script.empty(), c.runs);
    }
}

// The limit counts the text before the dots: 200 characters come back unchanged, and 10045 come
// back as 200 plus three dots, 203 in all. Each control character becomes one question mark.
TEST(AddressOptions, TheShownAddressIsCutTo200Characters) {
    EXPECT_EQ(shown_address("?seed=3"), "?seed=3");
    EXPECT_EQ(shown_address(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(shown_address(std::string(10045, 'a')), std::string(200, 'a') + "...");
    EXPECT_EQ(shown_address("?a=\x01\n"), "?a=??");
}

// A fault in the base arguments throws instead of adding an error line, because those come from
// the page and not from the address.
TEST(AddressOptions, ThePagesOwnOptionsMustParse) {
    EXPECT_THROW(options_from_address("", {"--dt", "0"}, "/qa"), std::invalid_argument);
}

// An empty text decodes successfully to an empty string, while a broken escape gives no value, so
// callers can tell the two apart. %2B yields a real plus sign, which must not then be turned into
// a space.
TEST(AddressOptions, DecodesEscapesAndPlus) {
    EXPECT_EQ(decode_query_part("a+b%20c%2B"), "a b c+");
    EXPECT_EQ(decode_query_part("%41%62"), "Ab");
    EXPECT_EQ(decode_query_part(""), "");
    EXPECT_FALSE(decode_query_part("%4"));
    EXPECT_FALSE(decode_query_part("%"));
    EXPECT_FALSE(decode_query_part("%g1"));
}

}  // namespace
