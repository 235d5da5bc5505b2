// --record and --replay as a tester or CI runs them: exit codes and what they print.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using tgtest::RunResult;

RunResult run(const std::string& args) { return tgtest::run_truckgame(args); }

// Binary mode keeps the bytes as written, so the tests can cut and patch a record by offset. A
// file that cannot be opened gives an empty string.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RecordCli, AHeadlessRunRecordedReplaysWithEveryFrameMatched) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    // 400 frames of 0.02 seconds make 8 seconds of game time. The data folder lies in the
    // temporary directory, so no earlier save can influence the run.
    RunResult made = run("--headless --frames 400 --dt 0.02 --data-dir " + (dir / "data").string() + " --record " + rec);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    // Neither a frame count nor a step is passed: the replay takes both from the record.
    RunResult all = run("--headless --replay " + rec);
    EXPECT_EQ(all.exit_code, 0) << all.output;
    EXPECT_NE(all.output.find("replayed 400 of 400 frames of " + rec + ": every frame matched"), std::string::npos)
        << all.output;
    // Into a folder of the tester's, which then holds the replay's save.
    RunResult part = run("--headless --replay " + rec + " --frames 150 --data-dir " + (dir / "replayed").string());
    // Stopping early by --frames is still a success; the summary then shows 150 played against the
    // 400 the record holds.
    EXPECT_EQ(part.exit_code, 0) << part.output;
    EXPECT_NE(part.output.find("replayed 150 of 400 frames"), std::string::npos) << part.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "replayed" / "save.db"));
    // A folder with a save in it is not written over.
    RunResult again = run("--headless --replay " + rec + " --data-dir " + (dir / "replayed").string());
    // The replay just before left save.db in this folder, so the same folder is now refused with
    // exit code 2.
    EXPECT_EQ(again.exit_code, 2) << again.output;
    EXPECT_NE(again.output.find("already holds a save"), std::string::npos) << again.output;
}

TEST(RecordCli, EachOutcomeHasItsExitCode) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(run("--headless --frames 200 --data-dir " + (dir / "data").string() + " --record " + rec).exit_code, 0);
    // The broken variants below are made from this one good record, so each differs from it only
    // where it is patched.
    std::string text = read(rec);
    // Frame 150 took longer than it did: the clock tells.
    std::string slow = text;
    // The newline in front ties the match to the start of a line, and the space behind it keeps
    // longer numbers that begin with 150 from matching.
    std::size_t at = slow.find("\nframe 150 ");
    // The match begins on a newline, so the search for the line's end starts one character later.
    // The replaced range stops before that next newline, which stays in place.
    slow.replace(at, slow.find('\n', at + 1) - at, "\nframe 150 0.25");
    std::ofstream(dir / "slow.rec", std::ios::binary) << slow;
    // The searched text is 11 characters long, so 20 keeps only 9 characters of what follows it.
    // The check of frame 120 is thus incomplete, and 119 whole frames remain to be replayed.
    std::ofstream(dir / "cut.rec", std::ios::binary) << text.substr(0, text.find("\ncheck 120 ") + 20);
    std::ofstream(dir / "newer.rec", std::ios::binary) << "truckgame-record 9\n";
    // The length is passed because the data ends in zero bytes, where a plain C string would stop:
    // 8 bytes come before them and 3 are zeros.
    std::ofstream(dir / "junk.rec", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0", 11);
    struct Case {
        const char* args;
        int exit_code;
        const char* output;
    };
    // Exit code 1 means the replay ran and parted from the record, 2 that the record was refused.
    // A record that breaks off in the middle of a frame still exits with 0, as the whole frames
    // before it matched.
    const Case cases[] = {
        {"slow.rec", 1, "diverged at frame 150 (record line "},
        {"cut.rec", 0, "replayed 119 of 119 frames"},
        {"newer.rec", 2, "newer.rec:1: the record is of format 9, newer than this game reads (3)"},
        {"junk.rec", 2, "junk.rec:1: not a record"},
        {"missing.rec", 2, "missing.rec: cannot read the record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run("--headless --replay " + (dir / c.args).string());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        // The expected texts start with the bare file name, which matches the tail of the full
        // path that the program prints.
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

TEST(RecordCli, AReplayTakesItsSessionFromTheRecordAlone) {
    struct Case {
        const char* args;
        const char* output;
    };
    // No r.rec is created for these cases, so the complaint has to be about the options and not
    // about a file. The pair of single quotes reaches the program as an empty argument.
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

// Called when the parameterised tests are set up, so a new .qa file becomes a test without a
// change here. A missing folder makes the iterator throw.
std::vector<std::filesystem::path> shipped_scripts() {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(TG_TESTS_DIR) / "qa"))
        if (e.path().extension() == ".qa") out.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the order of the tests the same on
    // each machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Every shipped script, recorded, replays frame for frame: the menus, the garage's fingers, the
// drives with their trucks and cameras, relaunches and adverts.
class ShippedScriptRecord : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ShippedScriptRecord, ReplaysFrameForFrame) {
    tgtest::TempDir dir;
    std::string rec = (dir / "script.rec").string();
    // The script goes only to the recording run. The replay gets nothing but the record, so what
    // the script did must be contained in it.
    RunResult made = run("--headless --dt 0.01 --data-dir " + (dir / "data").string() + " --script " +
                         GetParam().string() + " --record " + rec);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    RunResult again = run("--headless --replay " + rec);
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("every frame matched"), std::string::npos) << again.output;
}

// The file's stem becomes the test's name. GoogleTest accepts only letters, digits and underscores
// there and wants each name once, so a script called a-b.qa would be rejected.
INSTANTIATE_TEST_SUITE_P(QaScripts, ShippedScriptRecord, ::testing::ValuesIn(shipped_scripts()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& p) { return p.param.stem().string(); });

}  // namespace

#include "platform/sqlite_store.h"
#include "replay/record_reader.h"

namespace {

// Opens the save that a finished run left in the folder and returns its entries as key and value
// pairs. The callback passed to the store ignores its text. Comparing two results compares the
// order of the entries as well.
std::vector<std::pair<std::string, tg::StoredValue>> saved_keys(const std::filesystem::path& dir) {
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
    // A run that ends without a delivery would leave little to compare, so the test stops here in
    // that case.
    ASSERT_NE(bot.output.find("level 1: delivered"), std::string::npos) << bot.output;
    RunResult again = run("--headless --replay " + rec + " --data-dir " + (dir / "replayed").string());
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("every frame matched"), std::string::npos) << again.output;

    // The record is now read inside the test, to look at the checks themselves and not just at the
    // program's verdict on them.
    tg::Recording r = tg::read_recording(rec);
    EXPECT_EQ(r.start.mode, "bot");
    std::size_t driven = 0;
    // The condition counts as 1 or 0, so the sum is the number of frames in the drive whose check
    // includes the truck. Without this count, a record that never noted the truck would match just
    // as well.
    for (const tg::RecordedFrame& f : r.frames) driven += f.check.scene == "GamePlay" && f.check.truck;
    EXPECT_GT(driven, 1000u) << "the truck was checked through the drive";
    auto played = saved_keys(dir / "played");
    EXPECT_EQ(saved_keys(dir / "replayed"), played);
    // Two empty saves would also be equal, so one known entry is required: LevelUnlocked at 1. As
    // both saves are equal, it then holds for the replayed one too.
    EXPECT_NE(std::find(played.begin(), played.end(), std::pair<std::string, tg::StoredValue>{"LevelUnlocked", 1}),
              played.end());
}

}  // namespace

namespace {

// A program's output piped into the game: `producer | truckgame ARGS`.
RunResult piped(const std::string& producer, const std::string& args) {
    // The producer and its pipe sign are put in front of the command, so the game reads the
    // producer's output as its standard input.
    return tgtest::run_truckgame(args, producer + " |");
}

// Files that are no record, or too long a one, end at the reader's limits with exit 2, however
// endless they are: the zero device, an endless pipe, a folder, a line over 64 KB.
TEST(RecordCli, EndlessAndHugeInputsStopAtTheLimitsOfALine) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(run("--headless --frames 90 --data-dir " + (dir / "data").string() + " --record " + rec).exit_code, 0);
    std::string text = read(rec);
    // The scene of frame 30's check, 70000 characters long.
    const std::string check30 = "\ncheck 30 scene \"";
    std::size_t at = text.find(check30);
    ASSERT_NE(at, std::string::npos);
    // The 70000 inserted characters exceed the limit of 65536 on their own, whatever else the line
    // holds.
    std::string long_line = text.substr(0, at + check30.size()) + std::string(70000, 'a') + text.substr(at + check30.size());
    std::ofstream(dir / "long.rec", std::ios::binary) << long_line;
    std::filesystem::create_directory(dir / "folder.rec");
    // Broken at its last line: refused before frame 1 is played.
    std::string last_broken = text.substr(0, text.rfind("\ncheck ") + 1) + "check 90 scene \"Splash\" clock x\n";
    std::ofstream(dir / "end.rec", std::ios::binary) << last_broken;
    struct Case {
        const char* what;
        RunResult result;
        std::string output;
    };
    // The runs happen while this array is built, so their files must be written before it. The
    // line numbers are computed: the newlines up to and including the one before check 30, plus 1,
    // give that check's line. The other broken record ends in a newline, so its count of newlines
    // is already the number of its last line.
    const Case cases[] = {
        {"the zero device", run("--headless --replay /dev/zero"), "/dev/zero:1: the line is longer than 65536 bytes"},
        {"an endless pipe", piped("yes", "--headless --replay /dev/stdin"), "/dev/stdin:1: not a record"},
        {"a folder", run("--headless --replay " + (dir / "folder.rec").string()),
         (dir / "folder.rec").string() + ": a folder, not a record"},
        {"a line over 64 KB", run("--headless --replay " + (dir / "long.rec").string()),
         (dir / "long.rec").string() + ":" + std::to_string(std::count(text.begin(), text.begin() + at + 1, '\n') + 1) +
             ": the line is longer than 65536 bytes"},
        {"a last line broken", run("--headless --replay " + (dir / "end.rec").string()), ":" +
             std::to_string(std::count(last_broken.begin(), last_broken.end(), '\n')) +
             ": expected the clock's ticks as a whole number, got \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Failure messages show only the first 500 characters, since the output may repeat a very
        // long input.
        EXPECT_EQ(c.result.exit_code, 2) << c.result.output.substr(0, 500);
        EXPECT_NE(c.result.output.find(c.output), std::string::npos) << c.result.output.substr(0, 500);
        // No summary of frames may appear: the input is refused as a whole and not after a part of
        // it was played.
        EXPECT_EQ(c.result.output.find("replayed "), std::string::npos) << c.result.output.substr(0, 500);
    }
    // A record through a pipe replays as it is read.
    RunResult through = piped("cat " + rec, "--headless --replay /dev/stdin");
    EXPECT_EQ(through.exit_code, 0) << through.output;
    EXPECT_NE(through.output.find("replayed 90 of 90 frames of /dev/stdin: every frame matched"), std::string::npos)
        << through.output;
}

}  // namespace

namespace {

// The record's line that starts with `start`, replaced (or dropped when `with` is empty).
std::string with_line(const std::string& text, const std::string& start, const std::string& with) {
    // Adding 1 steps from the newline to the line's first character. The record's first line has
    // no newline before it, so the search gives npos, and adding 1 wraps that to 0, the start of
    // the text; replacing the header relies on this. A start that occurs nowhere ends up at the
    // first line too, so callers must pass one that exists.
    std::size_t at = text.find("\n" + start) + 1;
    // Points behind the line's own newline, so an empty replacement removes the line without
    // leaving a blank one.
    std::size_t end = text.find('\n', at) + 1;
    return text.substr(0, at) + (with.empty() ? "" : with + "\n") + text.substr(end);
}

// A record names the build that wrote it; a record of another build, or of an older format that
// names none, replays with a warning before frame 1.
TEST(RecordCli, ARecordOfAnotherBuildSaysSoBeforeFrameOne) {
    tgtest::TempDir dir;
    std::string rec = (dir / "run.rec").string();
    ASSERT_EQ(run("--headless --frames 60 --data-dir " + (dir / "data").string() + " --record " + rec).exit_code, 0);
    std::string text = read(rec);
    // Searching backwards from position 0 can match only at the very beginning, so this asks
    // whether the text starts with these lines.
    ASSERT_EQ(text.rfind("truckgame-record 3\ngame \"", 0), 0u) << text.substr(0, 200);
    std::size_t build_at = text.find("\nbuild \"");
    ASSERT_NE(build_at, std::string::npos);
    // The searched text, newline and opening quote included, is 8 characters long. The name
    // therefore starts 8 behind the match, and its length is the distance to the closing quote
    // less those 8.
    std::string build = text.substr(build_at + 8, text.find("\"\n", build_at) - build_at - 8);
    // This flag stops the compiler from fusing a multiplication and an addition into one step,
    // which would round differently and could make a replay drift from its record.
    EXPECT_NE(build.find("-ffp-contract=off"), std::string::npos) << build;
    std::string other = with_line(text, "build ", "build \"Clang 99.0.0, x86_64 Linux, -march=native\"");
    // The inner call removes the build line and the outer one rewrites the header, giving a record
    // of format 2 that names no build.
    std::string older = with_line(with_line(text, "build ", ""), "truckgame-record ", "truckgame-record 2");
    std::string oldest = with_line(with_line(text, "build ", ""), "truckgame-record ", "truckgame-record 1");
    std::ofstream(dir / "other.rec", std::ios::binary) << other;
    // Its first frame took longer, so the replay parts at once.
    std::ofstream(dir / "other-parts.rec", std::ios::binary) << with_line(other, "frame 1 ", "frame 1 0.3");
    std::ofstream(dir / "older.rec", std::ios::binary) << older;
    std::ofstream(dir / "oldest.rec", std::ios::binary) << oldest;
    const std::string warning = "truckgame: the record was written by ";
    struct Case {
        const char* file;
        int exit_code;
        std::string said;  // empty: no warning
    };
    // Another build alone does not fail a replay: the exit code is 1 only where a frame's time was
    // changed as well.
    const Case cases[] = {
        {"run.rec", 0, ""},
        {"other.rec", 0, "another build: game 0.16 (Clang 99.0.0, x86_64 Linux, -march=native); this is game 0.16 (" + build + ")"},
        {"other-parts.rec", 1, "another build: game 0.16 (Clang 99.0.0"},
        {"older.rec", 0, "an unknown build (a record of format 2 names none); this is game 0.16 (" + build + ")"},
        {"oldest.rec", 0, "an unknown build (a record of format 1 names none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult r = run("--headless --replay " + (dir / c.file).string());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        std::size_t said = r.output.find(warning);
        if (c.said.empty()) {
            // The untouched record comes from the same binary that replays it, so a warning here
            // would be a false one.
            EXPECT_EQ(said, std::string::npos) << r.output;
            continue;
        }
        ASSERT_NE(said, std::string::npos) << r.output;
        // The first occurrence of the expected text must sit directly behind the warning's opening
        // words, so finding it elsewhere in the output is not enough.
        EXPECT_EQ(r.output.find(c.said), said + warning.size()) << r.output;
        // Before the first frame's verdict.
        std::size_t verdict = r.output.find(c.exit_code == 0 ? "replayed 60 of 60 frames" : "diverged at frame 1 ");
        // Asserted before the comparison, because a missing verdict is npos, which is larger than
        // every real position and would satisfy the check below.
        ASSERT_NE(verdict, std::string::npos) << r.output;
        EXPECT_LT(said, verdict) << r.output;
    }
}

}  // namespace
