// Reading QA scripts: words and quoted texts, TARGETs, values and whole scripts, good and bad.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "qa/qa_errors.h"
#include "qa/qa_lexer.h"
#include "qa/qa_parser.h"
#include "qa/qa_setup.h"
#include "qa/qa_target.h"

using namespace tg;

namespace {

// Tokens written back as one text: quoted ones in <>, so the table shows what was quoted.
std::string shape(const std::vector<QaToken>& tokens) {
    std::string out;
    for (auto& t : tokens) {
        if (!out.empty()) out += ' ';
        // An empty quoted text shows as <>, which keeps it apart from no token at all.
        out += t.quoted ? "<" + t.text + ">" : t.text;
    }
    return out;
}

TEST(QaLexer, SplitsWordsQuotedTextsAndComments) {
    struct Case {
        const char* line;
        const char* tokens;
    };
    // A # opens a comment only where a word would start outside quotes: #two after a space is
    // dropped, while the #4 inside a target stays. In a token that opens with a quote, the quotes
    // go and the escapes for a quote, a backslash and a line break are resolved. In a word that
    // merely contains a quoted part, such as the argument of @X.Say, quotes are kept for whoever
    // parses the target.
    const Case cases[] = {
        {"wait 1.5", "wait 1.5"},
        {"  \ttap   Canvas/Play  \r", "tap Canvas/Play"},
        {"# a whole comment", ""},
        {"", ""},
        {"wait 2 # two seconds", "wait 2"},
        {"wait 2 #two", "wait 2"},
        {"tap MyLevelSelection.TotalLevels[3]#4", "tap MyLevelSelection.TotalLevels[3]#4"},
        {R"(expect-text Canvas/Title "CITY CARGO")", "expect-text Canvas/Title <CITY CARGO>"},
        {R"(expect-text X "# not a comment")", "expect-text X <# not a comment>"},
        {R"(expect-text X "")", "expect-text X <>"},
        {R"(type X "say \"hi\"")", "type X <say \"hi\">"},
        {R"(type X "a\\b")", "type X <a\\b>"},
        {R"(type X "two\nlines")", "type X <two\nlines>"},
        {R"(tap @MainMenuScript.SelectGender("Male"))", "tap @MainMenuScript.SelectGender(\"Male\")"},
        {R"(tap @X.Say("a b"))", "tap @X.Say(\"a b\")"},  // the quoted part of a word keeps its space
        {R"("Main Camera" x)", "<Main Camera> x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(shape(qa_tokenize(c.line)), c.tokens);
    }
}

TEST(QaLexer, RejectsBrokenQuotes) {
    struct Case {
        const char* line;
        const char* message_part;
    };
    // In the second row the backslash escapes the last quote, so the text has no end. The rows are
    // raw strings, so the tab row gives the lexer a backslash and a t, which is not an escape it
    // knows.
    const Case cases[] = {
        {R"(expect-text X "open)", "not closed"},
        {R"(expect-text X "ends in \")", "not closed"},
        {R"(expect-text X "tab\t")", "unknown escape \\t"},
        {R"(expect-text X "a"b)", "followed by a space"},
        {R"(tap @X.Say("open)", "not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A plain try is used because the message is needed: it is compared by a part, so the rest
        // of the wording may change. Reaching the line after the call means nothing was thrown,
        // which fails the case.
        try {
            qa_tokenize(c.line);
            ADD_FAILURE() << "no error";
        } catch (const QaSyntaxError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
}

TEST(QaLexer, QuotingWritesBackWhatUnquotingReads) {
    // These texts cover what needs care when quoted: nothing at all, a quote, a backslash, a line
    // break and the comment sign.
    for (std::string text : {"", "plain", "say \"hi\"", "a\\b", "two\nlines", "#"}) {
        std::string q = qa_quote(text);
        // qa_unquote reads from pos and moves it just past the closing quote, which here is the
        // end of the text.
        std::size_t pos = 0;
        EXPECT_EQ(qa_unquote(q, pos), text);
        EXPECT_EQ(pos, q.size());
    }
}

// Writes the parsed steps back in target syntax, so a case compares a whole chain as one text. For
// TotalLevels[3]#4 the steps are a Field, an Index of 3 and a Child of 4.
std::string steps_of(const QaTarget& t) {
    std::string out;
    for (auto& s : t.steps) {
        switch (s.kind) {
            case QaTargetStep::Kind::Field: out += fmt::format(".{}", s.name); break;
            case QaTargetStep::Kind::Index: out += fmt::format("[{}]", s.index); break;
            case QaTargetStep::Kind::Child: out += fmt::format("#{}", s.index); break;
        }
    }
    return out;
}

TEST(QaTargetSyntax, ClassesPathsAndChains) {
    struct Case {
        const char* text;
        bool from_class;
        const char* head;
        const char* steps;
    };
    // The head decides the reading. Without a slash and with a field after it, as in
    // Splash.LoadingText, it is a class; with a slash, as in Canvas/Menu/Age.value, it is an
    // object path. A head with no field directly behind it is a path too, even when [2] or #2
    // follows.
    const Case cases[] = {
        {"Splash.LoadingText", true, "Splash", ".LoadingText"},
        {"Canvas/LoadingText", false, "Canvas/LoadingText", ""},
        {"Canvas", false, "Canvas", ""},
        {"Main Camera", false, "Main Camera", ""},
        {"Canvas#2", false, "Canvas", "#2"},
        {"Canvas/Menu/Age.value", false, "Canvas/Menu/Age", ".value"},
        {"MyLevelSelection.TotalLevels[3]#4", true, "MyLevelSelection", ".TotalLevels[3]#4"},
        {"DailyRewardsInterface.dailyRewardsUI[1].TimerTxt", true, "DailyRewardsInterface", ".dailyRewardsUI[1].TimerTxt"},
        {"A.b[0][12].c#0#3.d", true, "A", ".b[0][12].c#0#3.d"},
        {"Panel[2]", false, "Panel", "[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QaTarget t = parse_qa_target(c.text);
        EXPECT_EQ(t.from_class, c.from_class);
        EXPECT_EQ(t.head, c.head);
        EXPECT_EQ(steps_of(t), c.steps);
        EXPECT_EQ(t.text, c.text);
    }
}

TEST(QaTargetSyntax, RejectsMalformedTargets) {
    struct Case {
        const char* text;
        const char* message_part;
    };
    // The rows go through a missing head, an empty part of a path, a missing field name and a bad
    // index. The sign in [-1] already makes it no whole number, and after a closing bracket a new
    // step must start, so a bare x is refused.
    const Case cases[] = {
        {"", "empty target"},
        {".field", "must start with"},
        {"#2", "must start with"},
        {"Canvas/", "empty name"},
        {"/Canvas", "empty name"},
        {"Canvas//Menu", "empty name"},
        {"Splash.", "field name"},
        {"Splash..x", "field name"},
        {"A.b[", "not closed"},
        {"A.b[1", "not closed"},
        {"A.b[x]", "whole number"},
        {"A.b[]", "whole number"},
        {"A.b[-1]", "whole number"},
        {"Canvas#", "whole number"},
        {"Canvas#x", "whole number"},
        {"A.b[1]x", "unexpected 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_qa_target(c.text);
            ADD_FAILURE() << "no error";
        } catch (const QaSyntaxError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
}

TEST(QaValues, ReadAsTheKindAskedFor) {
    struct Case {
        const char* text;
        bool quoted;
        ValueKind kind;
        const char* want;  // kind and value, or nullptr when it does not read as that kind
    };
    // 2147483648 is one past the largest 32-bit int, so it must fail to read and not wrap round.
    // Float accepts whole numbers, but Int refuses 1.5 and Bool refuses 1. Asking for None gives
    // no value, even for a plain word.
    const Case cases[] = {
        {"12", false, ValueKind::Int, "int 12"},
        {"-3", false, ValueKind::Int, "int -3"},
        {"1.5", false, ValueKind::Int, nullptr},
        {"2147483648", false, ValueKind::Int, nullptr},
        {"12", true, ValueKind::Int, nullptr},  // quoted is always text
        {"12", false, ValueKind::Float, "float 12"},
        {"0.25", false, ValueKind::Float, "float 0.25"},
        {"nan", false, ValueKind::Float, nullptr},
        {"1e3", false, ValueKind::Float, "float 1000"},
        {"1e39", false, ValueKind::Float, nullptr},  // beyond a float: not infinity
        {"-3.4e38", false, ValueKind::Float, "float -3.4e+38"},
        {"true", false, ValueKind::Bool, "bool true"},
        {"1", false, ValueKind::Bool, nullptr},
        {"true", true, ValueKind::Bool, nullptr},
        {"12", true, ValueKind::Text, "text \"12\""},
        {"Cargo", false, ValueKind::Text, "text \"Cargo\""},
        {"x", false, ValueKind::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.quoted ? " (quoted) as " : " as ") + kind_name(c.kind));
        std::optional<Value> v = qa_value_as(QaToken{c.text, c.quoted}, c.kind);
        if (!c.want) {
            EXPECT_FALSE(v);
            // Stops here because an empty optional must not be dereferenced below; the ASSERT
            // after it guards the other cases the same way.
            continue;
        }
        ASSERT_TRUE(v);
        // Kind and value are compared as one text, so 12 read as a float is told apart from 12
        // read as an int.
        EXPECT_EQ(std::string(kind_name(kind_of(*v))) + " " + to_display(*v), c.want);
    }
    // Inside `@Class.Operation(ARG)` the literal shows its own kind.
    EXPECT_EQ(qa_value_text("\"Male\""), Value(std::string("Male")));
    EXPECT_EQ(qa_value_text("3"), Value(3));
    EXPECT_EQ(qa_value_text("0.5"), Value(0.5f));
    EXPECT_EQ(qa_value_text("false"), Value(false));
    // Floats match within a tolerance: 0.00001 apart counts as the same, 0.0002 apart does not.
    // The kinds must agree first, so int 1 and float 1 differ.
    EXPECT_TRUE(qa_same(Value(0.30001f), Value(0.3f)));
    EXPECT_FALSE(qa_same(Value(0.3002f), Value(0.3f)));
    EXPECT_FALSE(qa_same(Value(1), Value(1.0f)));
}

TEST(QaScriptParse, KeepsLineNumbersAndSkipsBlankAndCommentLines) {
    QaCommands cmds = qa_game_commands();
    QaScript s = parse_qa_script("# splash\n\nwait 1.51\r\n  expect-text Splash.LoadingText \"50%\"  # half\nrelaunch",
                                 cmds);
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].line, 3);
    EXPECT_EQ(s.steps[0].command, "wait");
    EXPECT_EQ(s.steps[1].line, 4);
    // The source loses its leading spaces but keeps the trailing comment, while the two arguments
    // leave the comment out.
    EXPECT_EQ(s.steps[1].source, "expect-text Splash.LoadingText \"50%\"  # half");
    ASSERT_EQ(s.steps[1].args.size(), 2u);
    EXPECT_EQ(s.steps[1].args[1].text, "50%");
    EXPECT_EQ(s.steps[2].line, 5);
    EXPECT_TRUE(s.steps[2].after_quit);
    EXPECT_FALSE(s.steps[1].after_quit);
    EXPECT_TRUE(parse_qa_script("", cmds).steps.empty());
}

TEST(QaScriptParse, EveryCommandAcceptsItsDocumentedForms) {
    QaCommands cmds = qa_game_commands();
    // The lines are parsed and not run, so classes and objects such as X need not exist. Several
    // commands appear in more than one shape: call with and without an argument, or the clock as a
    // date, a date with an offset, and a shift such as +25h or -30m.
    const char* lines[] = {
        "wait 0", "wait 2.5", "frames 0", "frames 120",
        "tap @MainMenuScript.PlayClick", "tap @MainMenuScript.SelectGender(\"Male\")", "tap @X.SetLevel(3)",
        "tap Canvas/MainmenuPanel/Play", "tap \"Main Camera\"",
        "call MainMenuScript.PlayClick", "call MainMenuScript.SelectGender \"Female\"", "call X.SetAge 30",
        "expect-call X.Count 3", "expect-call X.Name \"a b\"",
        "type Canvas/Name \"Quorvane\"", "slide Canvas/Age 0.5",
        "set-key int Coin 750", "set-key float SoundVolume 0.25", "set-key string ProfileName \"A B\"",
        "delete-key LastReward",
        "set-device memory-mb 2048", "set-device network off", "set-device touch on",
        "set-device clock 2026-12-24T09:00:00", "set-device clock 2026-12-24T09:00:00+02:00",
        "set-device clock +25h", "set-device clock -30m", "set-device clock +0s",
        "app-pause", "app-resume", "relaunch",
        "expect-scene MainMenu", "expect-active Canvas/X true", "expect-self Canvas/X false",
        "expect-text Splash.LoadingText \"50%\"", "expect-value X.isStart true", "expect-value X.name \"a\"",
        "expect-key int Coin 0", "expect-key float MusicVolume 1", "expect-key string GenderName \"Male\"",
        "expect-key absent LastRewardTime",
        "expect-log \"Container Attached\"", "expect-played SoundManager.ButtonSound", "clear-played",
        "expect-device quality 2", "expect-device opened \"https://example.com\"", "expect-device quit true",
        "expect-device sleep-timeout -1", "expect-device time-scale 0",
        "dump -", "dump state.json",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NO_THROW(parse_qa_script(line, cmds));
    }
}

TEST(QaScriptParse, BadLinesNameTheirLineAndWhatIsWrong) {
    QaCommands cmds = qa_game_commands();
    struct Case {
        const char* line;
        const char* message_part;
    };
    // These mistakes must show while parsing, before a step runs. The number of arguments can
    // depend on an earlier one: expect-key int takes three in all, expect-key absent two. Numbers
    // are checked for range as well as form, so 99999999999 does not fit an int and 1e39 lies
    // beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"\"wait\" 1", "starts with a command"},
        {"wait", "expected 1 argument, got 0"},
        {"wait 1 2", "expected 1 argument, got 2"},
        {"wait soon", "expected a number"},
        {"wait -1", "back in time"},
        {"frames 1.5", "whole number"},
        {"frames -2", "negative"},
        {"tap", "usage: tap"},
        {"tap @PlayClick", "Class.Operation"},
        {"tap @X.Select(\"Male\"", "Class.Operation(ARG)"},
        {"tap @X.Select()", "Class.Operation(ARG)"},
        {"tap Canvas//Play", "empty name"},
        {"call X", "Class.Operation"},
        {"call X.Y 1 2", "expected 1 to 2 arguments"},
        {"expect-call X.Count", "expected 2 arguments"},
        {"set-key long Coin 1", "expected int|float|string"},
        {"set-key int Coin 1.5", "whole number"},
        {"set-key int Coin 99999999999", "whole number"},
        {"set-key float Coin x", "expected a number"},
        {"set-key float Coin 1e39", "a float can hold"},
        {"expect-key float Coin -1e39", "a float can hold"},
        {"slide Canvas/Age 1e40", "a float can hold"},
        {"expect-device time-scale 1e39", "a float can hold"},
        {"set-key int Coin", "expected 3 arguments"},
        {"expect-key int Coin", "expected 3 arguments"},
        {"expect-key absent Coin 0", "expected 2 arguments"},
        {"expect-key bool Coin 1", "int|float|string|absent"},
        {"set-device network maybe", "expected off|on"},
        {"set-device memory-mb 0", "positive"},
        {"set-device volume 3", "memory-mb|network|touch|clock"},
        {"set-device clock tomorrow", "date and time"},
        {"set-device clock +2d", "+2h, -30m or +10s"},
        {"set-device clock +h", "+2h, -30m or +10s"},
        {"expect-active X yes", "expected false|true"},
        {"expect-device quit 1", "expected false|true"},
        {"expect-device colour red", "quality|opened|quit|sleep-timeout|time-scale"},
        {"expect-device quality high", "whole number"},
        {"app-pause now", "expected 0 arguments"},
        {"expect-text X \"open", "not closed"},
        {"dump", "expected 1 argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line sits third, behind a good step and a comment, so the expected number proves
        // that comment lines are counted and that the error is not pinned on the first line.
        std::string script = std::string("wait 1\n# two\n") + c.line + "\nwait 1\n";
        try {
            parse_qa_script(script, cmds);
            ADD_FAILURE() << "no error";
        } catch (const QaParseError& e) {
            EXPECT_EQ(e.line, 3);
            std::string m = e.what();
            EXPECT_EQ(m.rfind("line 3: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.message_part), std::string::npos) << m;
        }
    }
}

TEST(QaScriptParse, AnotherModuleAddsItsOwnCommand) {
    QaCommands cmds = qa_game_commands();
    int runs = 0;
    // The outer function is called while parsing and checks the arguments; it returns the action
    // that does the work when the step runs. That split is why a missing NAME already throws from
    // parse_qa_script below.
    cmds.add("expect-probe", {"expect-probe NAME", [&runs](const QaArgs& a) -> QaAction {
                                  a.expect_count(1);
                                  return [&runs](QaContext&) { ++runs; };
                              }});
    QaScript s = parse_qa_script("expect-probe main_menu", cmds);
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_THROW(parse_qa_script("expect-probe", cmds), QaParseError);
    // A command name can be taken once: wait is already among the game's commands, so adding it
    // again throws and does not replace it.
    EXPECT_THROW(cmds.add("wait", {"wait", nullptr}), std::logic_error);
}

}  // namespace
