// --record and --replay as a tester or CI runs them: exit codes and what they print.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using tgtest::RunResult;

// Runs the game binary to make recordings, replays them, and checks exit codes and printed text. A
// typical test records a session into a temporary folder and then replays that file in a second
// process, so what passes between the two runs is the record itself. Code 0 covers a matching
// replay, even of a cut-off record, 1 a divergence and 2 a request or record that is refused. The
// last test also opens the record and both save databases directly to compare what the two runs
// left behind.
RunResult run(const std::string& args) { return tgtest::run_truckgame(args); }

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RecordCli, AHeadlessRunRecordedReplaysWithEveryFrameMatched) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    RunResult made = run("--headless --frames 400 --dt 0.02 --data-dir " + (dir / "data").string() + " --record " + rec);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    // No frame time is given: the record carries it, and --replay refuses --dt.
    RunResult all = run("--headless --replay " + rec);
    EXPECT_EQ(all.exit_code, 0) << all.output;
    EXPECT_NE(all.output.find("replayed 400 of 400 frames of " + rec + ": every frame matched"), std::string::npos)
        << all.output;
    // Into a folder of the tester's, which then holds the replay's save.
    RunResult part = run("--headless --replay " + rec + " --frames 150 --data-dir " + (dir / "replayed").string());
    EXPECT_EQ(part.exit_code, 0) << part.output;
    EXPECT_NE(part.output.find("replayed 150 of 400 frames"), std::string::npos) << part.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "replayed" / "save.db"));
    // A folder with a save in it is not written over.
    RunResult again = run("--headless --replay " + rec + " --data-dir " + (dir / "replayed").string());
    EXPECT_EQ(again.exit_code, 2) << again.output;
    EXPECT_NE(again.output.find("already holds a save"), std::string::npos) << again.output;
}

TEST(RecordCli, EachOutcomeHasItsExitCode) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(run("--headless --frames 200 --data-dir " + (dir / "data").string() + " --record " + rec).exit_code, 0);
    std::string text = read(rec);
    // Frame 150 took longer than it did: the clock tells.
    std::string slow = text;
    // The leading newline ties the match to the start of a line. The replacement runs up to, but
    // not including, the next newline, so only this one line changes and later line numbers stay
    // put.
    std::size_t at = slow.find("\nframe 150 ");
    slow.replace(at, slow.find('\n', at + 1) - at, "\nframe 150 0.25");
    std::ofstream(dir / "slow.rec", std::ios::binary) << slow;
    // The searched text is 11 characters long, so adding 20 keeps 9 more and ends the file partway
    // through the check line of frame 120. That frame is dropped for want of a whole check,
    // leaving 119 to replay.
    std::ofstream(dir / "cut.rec", std::ios::binary) << text.substr(0, text.find("\ncheck 120 ") + 20);
    // The first line alone is enough, since the format is judged before anything else is read.
    std::ofstream(dir / "newer.rec", std::ios::binary) << "truckgame-record 9\n";
    // The explicit length keeps the zero bytes; built from the bare literal, the string would end
    // at the first of them.
    std::ofstream(dir / "junk.rec", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0", 11);
    struct Case {
        const char* args;
        int exit_code;
        const char* output;
    };
    // missing.rec is never written. The divergence text stops before the record's line number,
    // which depends on how many lines the earlier frames took.
    const Case cases[] = {
        {"slow.rec", 1, "diverged at frame 150 (record line "},
        {"cut.rec", 0, "replayed 119 of 119 frames"},
        {"newer.rec", 2, "newer.rec:1: the record is of format 9, newer than this game reads (2)"},
        {"junk.rec", 2, "junk.rec:1: not a record"},
        {"missing.rec", 2, "missing.rec: cannot read the record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run("--headless --replay " + (dir / c.args).string());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

TEST(RecordCli, AReplayTakesItsSessionFromTheRecordAlone) {
    struct Case {
        const char* args;
        const char* output;
    };
    // None of the named files exist, yet the message is about the option, so options are checked
    // before a file is opened. The quoted '' passes a file name that is present but empty.
    const Case cases[] = {
        {"--replay r.rec --seed 3", "--replay takes no --seed: the record holds the session"},
        {"--replay r.rec --script s.qa", "--replay takes no --script"},
        {"--replay r.rec --record s.rec", "--replay takes no --record"},
        {"--replay r.rec --dt 0.1", "--replay takes no --dt"},
        {"--replay ''", "--replay needs a file name"},
        {"--headless --record ''", "--record needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

}  // namespace

namespace {

std::vector<std::filesystem::path> shipped_scripts() {
    std::vector<std::filesystem::path> out;
    // Only the qa folder itself is listed, not its subfolders, and the folder is read when the
    // tests are registered, so a new script is picked up without a change here.
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(TG_TESTS_DIR) / "qa"))
        if (e.path().extension() == ".qa") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every shipped script, recorded, replays frame for frame: the menus, the garage's fingers, the
// drives with their trucks and cameras, relaunches and adverts.
class ShippedScriptRecord : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ShippedScriptRecord, ReplaysFrameForFrame) {
    tgtest::TempDir dir;
    std::string rec = (dir / "script.rec").string();
    RunResult made = run("--headless --dt 0.01 --data-dir " + (dir / "data").string() + " --script " +
                         GetParam().string() + " --record " + rec);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    // Neither the script nor a data folder is passed: the record holds the starting store and the
    // script's commands between frames.
    RunResult again = run("--headless --replay " + rec);
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("every frame matched"), std::string::npos) << again.output;
}

// The prefix may be shared with another suite, since the full test name also contains the suite's
// name.
INSTANTIATE_TEST_SUITE_P(QaScripts, ShippedScriptRecord, ::testing::ValuesIn(shipped_scripts()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& p) { return p.param.stem().string(); });

}  // namespace

#include "app/record_reader.h"
#include "platform/sqlite_store.h"

namespace {

std::vector<std::pair<std::string, tg::StoredValue>> saved_keys(const std::filesystem::path& dir) {
    // The callback discards whatever message it is given. The store is local, so it is closed
    // again when the entries have been returned.
    tg::SaveStore store(tg::open_sqlite_store(dir / "save.db", [](const std::string&) {}));
    return store.entries();
}

// The bot's first level, recorded, replays to the same truck at every frame and to the same save.
TEST(RecordCli, ARecordedBotLevelReplaysToTheSameTruckAndSave) {
    tgtest::TempDir dir;
    std::string rec = (dir / "bot.rec").string();
    RunResult bot = run("--headless --autoplay --autoplay-levels 1 --data-dir " + (dir / "played").string() +
                        " --record " + rec);
    ASSERT_EQ(bot.exit_code, 0) << bot.output;
    // The exit code alone does not show that a level was completed, and without a delivery the
    // comparisons below would prove little.
    ASSERT_NE(bot.output.find("level 1: delivered"), std::string::npos) << bot.output;
    RunResult again = run("--headless --replay " + rec + " --data-dir " + (dir / "replayed").string());
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("every frame matched"), std::string::npos) << again.output;

    tg::Recording r = tg::read_recording(rec);
    EXPECT_EQ(r.start.mode, "bot");
    std::size_t driven = 0;
    // Adds 1 for a frame that is in GamePlay and has a truck position in its check, otherwise 0. A
    // replay could match on every frame without a truck ever being compared; the threshold below
    // excludes that.
    for (const tg::RecordedFrame& f : r.frames) driven += f.check.scene == "GamePlay" && f.check.truck;
    EXPECT_GT(driven, 1000u) << "the truck was checked through the drive";
    auto played = saved_keys(dir / "played");
    // The vectors are compared whole, so names, value types, values and order must all agree.
    EXPECT_EQ(saved_keys(dir / "replayed"), played);
    // Two empty saves would be equal too; this entry shows that the level's progress was really
    // stored.
    EXPECT_NE(std::find(played.begin(), played.end(), std::pair<std::string, tg::StoredValue>{"LevelUnlocked", 1}),
              played.end());
}

}  // namespace
