// QA scripts through the real binary: the shipped scripts pass, and every exit code says why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the game binary headless through the shell, one script per run, and checks its exit code
// and both output streams. run_text writes a script into a temporary folder and hands it to
// run_script, which builds the command, waits for it and returns what was read back as a GameRun.
// Each run gets its own data folder, so a key set by one script cannot reach the next. Exit 0
// means the script passed, 1 that an expectation did not hold, and 2 that the script could not be
// read or carried out.
struct GameRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The headless game on a fresh data folder, at a hundredth of a second per frame; `producer`
// ("yes |") pipes a program's output into it.
GameRun run_script(const fs::path& script, const std::string& extra = "", const std::string& producer = "") {
    tgtest::TempDir dir;
    // The producer goes in front, so its pipe becomes the game's standard input, and the shell
    // reports the status of the last command in the pipe, the game.
    std::string cmd = producer + std::string(TG_TRUCKGAME_BIN) + " --headless --dt 0.01 --data-dir '" + (dir / "data").string() +
                      "' --script '" + script.string() + "' " + extra + " >'" + (dir / "out").string() + "' 2>'" +
                      (dir / "err").string() + "'";
    int status = std::system(cmd.c_str());
    // The output files are read into the result before `dir` goes out of scope; -1 stands for a
    // command that did not exit normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "out"), read(dir / "err")};
}

GameRun run_text(const std::string& text, const std::string& extra = "") {
    tgtest::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(dir / "script.qa") << text;
    return run_script(dir / "script.qa", extra);
}

std::vector<fs::path> shipped_scripts() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(fs::path(TG_TESTS_DIR) / "qa"))
        if (e.path().extension() == ".qa") out.push_back(e.path());
    // Directory iteration has no fixed order, so sorting keeps the test order the same everywhere.
    std::sort(out.begin(), out.end());
    return out;
}

class ShippedScript : public ::testing::TestWithParam<fs::path> {};

TEST_P(ShippedScript, Passes) {
    GameRun r = run_script(GetParam());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// Each test is named after its script's stem, so a stem must be unique and hold just letters,
// digits and underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(QaScripts, ShippedScript, ::testing::ValuesIn(shipped_scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& p) { return p.param.stem().string(); });

// The suite above runs whatever it finds in the folder, so a deleted script would go unnoticed
// without this check.
TEST(QaScripts, TheRequiredScriptsAreShipped) {
    std::vector<std::string> names;
    for (auto& p : shipped_scripts()) names.push_back(p.stem().string());
    for (const char* want : {"launch_keys", "splash_timing", "store_kinds"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
}

TEST(QaScripts, EachExitCodeComesWithItsMessage) {
    struct Case {
        const char* script;
        int exit_code;
        const char* message;  // part of what is printed on standard error; empty: nothing printed
    };
    const Case cases[] = {
        {"expect-scene Splash\nwait 0.5\n", 0, ""},
        // the clock is a fake one even without --clock, so scripts can move it
        {"set-device clock +25h\nset-device clock 2027-03-01T08:00:00\n", 0, ""},
        {"wait 1\nexpect-scene MainMenu\n", 1, "line 2: expected scene \"MainMenu\", got \"Splash\"\n"},
        {"wait 1.51\n# the bar\nexpect-text Canvas/LoadingText \"51%\"\n", 1,
         "line 3: expected Canvas/LoadingText to read \"51%\", got \"50%\"\n"},
        {"expect-key int Coin 10\n", 1, "line 1: expected key \"Coin\" read as int to be 10, got 0 (stored: absent)\n"},
        {"expect-scene Splash\n\nfly away\n", 2, "line 3: unknown command \"fly\"\n"},
        {"expect-scene Nowhere\nwait\n", 2, "line 2: expected 1 argument, got 0 (usage: wait SECONDS)\n"},
        {"expect-text Canvas/Title \"CITY\n", 2, "line 1: a quoted text is not closed\n"},
        {"wait 0.1\nexpect-text Canvas/Nope \"x\"\n", 2, "line 2: \"Canvas\" has no child \"Nope\""},
        {"expect-text Text.text \"x\"\n", 2, "components of class \"Text\" are live, on Canvas/Title, Canvas/Subtitle"},
        {"tap @Splash.Skip\n", 2, "line 1: no button is bound to Splash.Skip\n"},
        {"expect-value Canvas/Title.color 1\n", 2, "line 1: expect-value reads bool, int, float and text fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun r = run_text(c.script);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        if (*c.message) {
            // One line, naming the script's line first.
            EXPECT_EQ(r.err.rfind("line ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // The first newline must be the last character. Empty output would pass here, as both
            // sides become npos, but the check for "line " at the start catches it.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(QaScripts, AScriptThatCannotBeReadIsExitTwo) {
    GameRun r = run_script("/nonexistent/script.qa");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("cannot read the script /nonexistent/script.qa"), std::string::npos) << r.err;
}

// A script is read a line at a time up to its limits, so the zero device, an endless pipe or a
// huge file ends at once with exit 2 and says why.
TEST(QaScripts, AScriptPastItsLimitsIsExitTwoWhateverItIs) {
    tgtest::TempDir dir;
    fs::create_directory(dir / "folder.qa");
    // Each round adds 26 bytes, so the loop ends at 1048580 bytes, four over the limit.
    std::string many;
    while (many.size() <= 1024 * 1024) many += "# a comment line\nframes 0\n";
    struct Case {
        const char* what;
        GameRun run;
        std::string message;
    };
    // The runs happen while this array is built, before the loop checks them. The zero device
    // never sends a newline and so meets the line limit, while the pipe's short lines add up to
    // the size limit.
    const Case cases[] = {
        {"the zero device", run_script("/dev/zero"), "line 1: the line is longer than 65536 bytes (64 KB)"},
        {"an endless pipe", run_script("/dev/stdin", "", "yes 'frames 0' | "), "is longer than 1048576 bytes (1 MB)"},
        {"a script over 1 MB", run_text(many), "is longer than 1048576 bytes (1 MB)"},
        {"a line over 64 KB", run_text("wait 1\nexpect-log \"" + std::string(70000, 'a') + "\"\n"),
         "line 2: the line is longer than 65536 bytes (64 KB)"},
        {"a folder", run_script(dir / "folder.qa"), "the script " + (dir / "folder.qa").string() + " is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run.exit_code, 2) << c.run.err.substr(0, 300);
        EXPECT_NE(c.run.err.find(c.message), std::string::npos) << c.run.err.substr(0, 300);
    }
    // Right at the limit a script still runs: 1 MB of lines.
    std::string full;
    while (full.size() + 9 <= 1024 * 1024) full += "frames 0\n";
    // That is 116508 lines of 9 bytes, 1048572 in all; one more line would pass the limit.
    EXPECT_EQ(run_text(full).exit_code, 0);
}

TEST(QaScripts, DumpToStandardOutputIsJsonAndVerboseEchoesCommands) {
    GameRun quiet = run_text("set-key int Coin 5\ndump -\n");
    ASSERT_EQ(quiet.exit_code, 0) << quiet.err;
    // Parsing throws on stray text, so this also proves that nothing but the dump went to standard
    // output.
    nlohmann::json j = nlohmann::json::parse(quiet.out);
    EXPECT_EQ(j["scene"], "Splash");
    EXPECT_EQ(j["store"]["Coin"]["value"], 5);

    // The stamp is the game time at which a command starts: the wait at 0.00, the next command
    // after its half second.
    GameRun loud = run_text("wait 0.5\nexpect-scene Splash\n", "--verbose");
    ASSERT_EQ(loud.exit_code, 0) << loud.err;
    EXPECT_NE(loud.out.find("[    0.00] line 1: wait 0.5\n"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("[    0.50] line 2: expect-scene Splash\n"), std::string::npos) << loud.out;
}

}  // namespace
