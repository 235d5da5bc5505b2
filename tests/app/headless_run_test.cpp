// The headless binary as a tester starts it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace {

struct RunResult {
    int exit_code;
    std::string output;
};

RunResult run(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + std::string(TG_TRUCKGAME_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(HeadlessRun, WithoutFramesPrintsTheLogAndStopsAfterTenSecondsOnTheMenu) {
    tgtest::TempDir dir;
    RunResult r = run("--headless --dt 0.05 --data-dir " + dir.path().string());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("stopped after 10 s of game time on scene \"MainMenu\""), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "save.db"));
}

TEST(HeadlessRun, TheUnattendedRunStopsOnTheFrameThatReachesTenSeconds) {
    // Frame times that are not exact in binary must not add a frame past the 10 s.
    for (const char* dt : {"0.01", "0.02", "0.1", "0.05"}) {
        SCOPED_TRACE(dt);
        tgtest::TempDir dir;
        RunResult r = run(std::string("--headless --dt ") + dt + " --data-dir " + dir.path().string());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find("[   10.00] stopped after 10 s"), std::string::npos) << r.output;
    }
}

TEST(HeadlessRun, ABrokenInstallIsAClearErrorNotACrash) {
    tgtest::TempDir dir;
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
    FILE* p = popen(first.c_str(), "r");
    int pid = 0;
    ASSERT_EQ(std::fscanf(p, "%d", &pid), 1);
    pclose(p);
    // Wait (bounded) for the first game to create and lock its save.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "save.db"); ++i) usleep(10000);
    usleep(100000);
    RunResult r = run("--headless --frames 5 --data-dir " + dir.path().string());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("another"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "save.db"));
}

}  // namespace
