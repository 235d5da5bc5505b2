// The bot as CI starts it: the binary with --autoplay, its exit codes and its data folder.
#include <gtest/gtest.h>


#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using tgtest::RunResult;

// SDL's dummy audio driver lets these runs start on a machine with no sound device. The leading
// space keeps the setting apart from whatever the caller put in env.
RunResult run(const std::string& args, const std::string& env = "") {
    return tgtest::run_truckgame(args, env + " SDL_AUDIODRIVER=dummy");
}

// A fresh iterator equals the default-constructed end iterator just when there is no entry to
// visit. A folder that does not exist throws here instead of counting as empty.
bool empty_folder(const std::filesystem::path& dir) {
    return std::filesystem::directory_iterator(dir) == std::filesystem::directory_iterator();
}

}  // namespace

TEST(BotRun, ABadLevelCountIsAnOptionError) {
    for (const char* bad : {"0", "6", "-1", "x"}) {
        SCOPED_TRACE(bad);
        RunResult r = run(std::string("--headless --autoplay --autoplay-levels ") + bad);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find("--autoplay-levels"), std::string::npos) << r.output;
        // The option has to be refused before the bot says anything, so no bot line may be in the
        // output.
        EXPECT_EQ(r.output.find("bot t="), std::string::npos) << r.output;
    }
}

TEST(BotRun, AnUnfinishedRunExitsWithOneAndLeavesNoTemporaryFolder) {
    tgtest::TempDir tmp;
    // 20 s of game time: through the menu, not through a level.
    RunResult r = run("--headless --autoplay --dt 0.02 --frames 1000", "TMPDIR=" + tmp.path().string());
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("bot t="), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("menu: tapped Play"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("stopped after 1000 frames"), std::string::npos) << r.output;
    // TMPDIR pointed the binary at this fresh folder, so whatever it failed to remove would be
    // found here.
    EXPECT_TRUE(empty_folder(tmp.path())) << "the bot's temporary data folder is still there";
}

TEST(BotRun, AGivenDataFolderIsKeptWithItsSave) {
    tgtest::TempDir dir;
    // 400 frames of 0.02 s are 8 s of game time, so the run ends unfinished with code 1; the test
    // is about the save that stays.
    RunResult r = run("--headless --autoplay --dt 0.02 --frames 400 --data-dir " + dir.path().string());
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "save.db"));
}
