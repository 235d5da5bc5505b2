// The headless binary as a tester starts it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <sys/wait.h>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using tgtest::RunResult;

RunResult run(const std::string& args, const std::string& env = "") { return tgtest::run_truckgame(args, env); }

TEST(HeadlessRun, WithoutFramesPrintsTheLogAndStopsAfterTenSecondsOnTheMenu) {
    tgtest::TempDir dir;
    // With no --frames the run has to end by itself; at 0.05 s a frame, 10 s are 200 frames.
    RunResult r = run("--headless --dt 0.05 --data-dir " + dir.path().string());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("stopped after 10 s of game time on scene \"MainMenu\""), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "save.db"));
}

TEST(HeadlessRun, TheUnattendedRunStopsOnTheFrameThatReachesTenSeconds) {
    // Frame times that are not exact in binary must not add a frame past the 10 s.
    for (const char* dt : {"0.01", "0.02", "0.1", "0.05"}) {
        // Adding 0.1 a hundred times in doubles ends just below 10, so a plain comparison of the
        // sum with 10 would run a 101st frame.
        SCOPED_TRACE(dt);
        tgtest::TempDir dir;
        RunResult r = run(std::string("--headless --dt ") + dt + " --data-dir " + dir.path().string());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // The time stamp is what shows an extra frame: with steps of 0.1 it would read 10.10.
        EXPECT_NE(r.output.find("[   10.00] stopped after 10 s"), std::string::npos) << r.output;
    }
}

TEST(HeadlessRun, ABadVariantIsAnOptionErrorAndABadGameFileNamesItself) {
    // A bad option value ends with code 2, while a bad file in the install, checked further down,
    // ends with 1.
    RunResult bad = run("--headless --frames 1 --variant arcade");
    EXPECT_EQ(bad.exit_code, 2) << bad.output;
    EXPECT_NE(bad.output.find("--variant must be delivery or missions, got \"arcade\""), std::string::npos) << bad.output;

    tgtest::TempDir dir;
    std::filesystem::copy(TG_ASSETS_DIR, dir / "assets", std::filesystem::copy_options::recursive);
    // Spoils only the copied game.json; the rest of the install stays complete, so the error has
    // to come from this file.
    std::ofstream(dir / "assets" / "game.json", std::ios::trunc) << "{\"variant\": \"arcade\"}";
    // /dev/null reads as an empty script, so the second mode starts the script run with nothing to
    // do. Both ways of starting have to check the file.
    for (const char* mode : {"--frames 1", "--script /dev/null"}) {
        SCOPED_TRACE(mode);
        RunResult r = run(std::string("--headless ") + mode + " --data-dir " + (dir / "data").string(),
                          "TRUCKGAME_ASSETS=" + (dir / "assets").string());
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find((dir / "assets" / "game.json").string() + ": \"variant\" must be"), std::string::npos)
            << r.output;
        // A broken install stays broken with the option given too.
        RunResult ok = run(std::string("--headless --variant missions ") + mode + " --data-dir " + (dir / "data").string(),
                           "TRUCKGAME_ASSETS=" + (dir / "assets").string());
        EXPECT_EQ(ok.exit_code, 1) << ok.output;
    }
}

TEST(HeadlessRun, ABrokenInstallIsAClearErrorNotACrash) {
    tgtest::TempDir dir;
    // The assets folder exists but is empty, and the error has to name clips.json as what is
    // wrong.
    std::filesystem::create_directories(dir / "assets");
    for (const char* mode : {"--frames 1", "--script /dev/null"}) {
        SCOPED_TRACE(mode);
        RunResult r = run("--headless " + std::string(mode) + " --data-dir " + (dir / "data").string(),
                          "TRUCKGAME_ASSETS=" + (dir / "assets").string());
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find("truckgame: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("clips.json"), std::string::npos) << r.output;
    }
}

TEST(HeadlessRun, ADataFolderThatCannotBeUsedIsOneClearLine) {
    tgtest::TempDir dir;
    std::ofstream(dir / "file") << "not a folder";
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    std::filesystem::create_directories(dir / "locked");
    // Read and execute without write: the owner can list and enter the folder but cannot create
    // anything in it.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::filesystem::path folder;
        std::string reason;
    } cases[] = {
        {dir / "file", "it is not a folder"},
        {dir / "file" / "save", "Not a directory"},
        {dir / "dangling", "it is a link to " + (dir / "gone").string() + ", which does not exist"},
        {dir / "locked", "Permission denied"},
        {dir / "locked" / "save", "Permission denied"},
    };
    for (auto& c : cases) {
        if (geteuid() == 0 && c.reason == "Permission denied") continue;  // root writes anywhere
        // A frame count, a script and the unattended run must all refuse the folder with the same
        // line.
        for (const char* mode : {"--frames 1", "--script /dev/null", ""}) {
            SCOPED_TRACE(c.folder.string() + " " + mode);
            RunResult r = run("--headless --dt 0.1 " + std::string(mode) + " --data-dir " + c.folder.string());
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_NE(r.output.find("truckgame: cannot use data folder " + c.folder.string() + ": " + c.reason + "\n"),
                      std::string::npos)
                << r.output;
        }
    }
    // An empty folder name is a mistake in the option itself, hence 2 and not the 1 of a folder
    // that cannot be used.
    EXPECT_EQ(run("--headless --frames 1 --data-dir ''").exit_code, 2);
    // Gives the owner full access again before the temporary folder goes out of scope. The checks
    // above are all EXPECTs, which do not return early, so a failed one still gets here.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

// What reaches standard error alone.
RunResult run_stderr(const std::string& args) {
    // The order of the redirections matters: standard error is first sent to the pipe, and only
    // then is standard output thrown away. The other way round, both would end in /dev/null.
    std::string cmd = std::string(TG_TRUCKGAME_BIN) + " " + args + " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    // pclose returns a wait status, not an exit code, so it has to be unpacked; -1 marks a shell
    // that did not exit normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A damaged save is set aside with an error line: every run but a quiet QA script shows it.
TEST(HeadlessRun, ErrorLinesReachStandardErrorExceptInAQuietScript) {
    tgtest::TempDir dir;
    std::ofstream(dir / "script.qa") << "frames 2\n";
    struct Case {
        const char* mode;
        bool shown;
    } cases[] = {
        {"--frames 3", true},
        {"", true},
        {"--script SCRIPT", false},
    };
    for (auto& c : cases) {
        std::string mode = c.mode;
        // The script's path is known only at run time, so the six letters of SCRIPT in the row are
        // swapped for it here.
        if (auto at = mode.find("SCRIPT"); at != std::string::npos) mode.replace(at, 6, (dir / "script.qa").string());
        SCOPED_TRACE(mode);
        // The pointer difference is the row's index, giving data0, data1 and data2. Each run needs
        // its own folder because a damaged save is set aside, and a second run in the same place
        // would not meet it.
        auto data = dir / ("data" + std::to_string(&c - cases));
        std::filesystem::create_directories(data);
        std::ofstream(data / "save.db") << std::string(4096, 'x');
        RunResult r = run_stderr("--headless --dt 0.1 " + mode + " --data-dir " + data.string());
        // A damaged save does not fail the run, whether its error line is shown or not.
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // Compares "found" with "expected", so the one check demands the line in the first two
        // rows and its absence in the quiet script.
        EXPECT_EQ(r.output.find("error: the save " + (data / "save.db").string() + " is damaged") != std::string::npos,
                  c.shown)
            << r.output;
    }
}

TEST(HeadlessRun, ABadOptionIsExitTwo) {
    RunResult r = run("--headless --dt zero");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("--dt"), std::string::npos);
}

TEST(HeadlessRun, ASaveHeldByAnotherGameIsAClearErrorAndLeftAlone) {
    tgtest::TempDir dir;
    // The first game runs until it is killed, so the second finds its save locked however fast
    // frames are.
    std::string first = std::string(TG_TRUCKGAME_BIN) + " --headless --dt 0.01 --frames 2000000000 --data-dir " +
                        dir.path().string() + " >/dev/null 2>&1 & echo $!";
    // The shell starts the game in the background and prints its process id through echo $!. The
    // game's own output goes to /dev/null, so the id is all the pipe carries.
    FILE* p = popen(first.c_str(), "r");
    int pid = 0;
    ASSERT_EQ(std::fscanf(p, "%d", &pid), 1);
    pclose(p);
    // Wait (bounded) for the first game to create and lock its save.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "save.db"); ++i) usleep(10000);
    // The file can exist a moment before it is locked, so this allows another 0.1 s.
    usleep(100000);
    RunResult r = run("--headless --frames 5 --data-dir " + dir.path().string());
    // With two billion frames to go the first game would not end by itself any time soon, so it is
    // stopped here.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("another"), std::string::npos) << r.output;
    // The save must still be in place: being locked is not being damaged, so it may not be set
    // aside.
    EXPECT_TRUE(std::filesystem::exists(dir / "save.db"));
}

}  // namespace
