// A drive scene that cannot be loaded, in each way the game is run without a player at the screen:
// a headless run, a QA script and the bot each end with exit 1 and a line naming the file and the
// fault, at the failure, rather than waiting on a loading screen (the window shows the menu's
// notice instead, tests/frontend/level_load_notice_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/bot.h"
#include "support/assets_copy.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

using namespace tg;
using namespace tgtest;

namespace {

// The drive's first countdown is 0: the drive cannot be won, so it is refused at load.
void break_drive(const AssetsCopy& assets) { assets.replace("scenes/GamePlay.json", "\"Time\": 231", "\"Time\": 0"); }

std::string drive_fault(const AssetsCopy& assets) {
    return "scene \"GamePlay\" could not be loaded: " + (assets / "scenes/GamePlay.json").string() +
           ": GamePlayManager: field \"GamePlayManager.Level[0].Time\": must be above 0 seconds";
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST(LevelLoadFailure, TheBotSaysSoOnItsLastLineAndEndsWithOne) {
    AssetsCopy assets;
    break_drive(assets);
    SessionConfig c = test_config();
    c.assets_dir = assets.path();
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    BotSettings s;
    s.levels = 1;
    s.game_seconds = 120.0;  // far more than the menu takes; a bot left waiting runs out here
    std::vector<std::string> lines;
    Bot bot(f.session, s, [&lines](const std::string& line) { lines.push_back(line); });
    std::optional<int> code = bot.watch();
    while (!code) {
        f.frames(1);
        code = bot.watch();
    }
    EXPECT_EQ(*code, 1) << joined(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("menu: failed: " + drive_fault(assets)), std::string::npos) << joined(lines);
    EXPECT_LT(f.engine().time().time, 30.0) << "it stops at the failure";
}

TEST(LevelLoadFailure, HeadlessRunsScriptsAndTheBotEndWithOneNamingTheFile) {
    AssetsCopy assets;
    break_drive(assets);
    // The menu itself broken: the splash cannot hand over to it.
    AssetsCopy no_menu;
    no_menu.replace("scenes/MainMenu.json", "{\"resource\": \"LoadingOverlay\", \"name\": \"LoadingPanel\"}",
                    "{\"resource\": \"LoadingOverlay2\", \"name\": \"LoadingPanel\"}");
    std::string menu_fault = "truckgame: scene \"MainMenu\" could not be loaded: " +
                             (no_menu / "scenes/MainMenu.json").string() + ": Canvas/LoadingPanel: field \"resource\"";
    struct Case {
        const char* what;
        const AssetsCopy& assets;
        std::string args;
        std::string line;  // in the output
    } cases[] = {
        {"a headless run", no_menu, "--headless --dt 0.05", menu_fault},
        {"a headless run of some frames", no_menu, "--headless --dt 0.05 --frames 400", menu_fault},
        {"a QA script", assets, "--headless --dt 0.01 --script " + std::string(TG_TESTS_DIR) + "/qa/drive_from_menu.qa",
         ": " + drive_fault(assets)},
        {"the bot", assets, "--headless --autoplay --autoplay-levels 1", "menu: failed: " + drive_fault(assets)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir data;
        RunResult r = run_truckgame(k.args + " --data-dir " + data.path().string(),
                                    "SDL_AUDIODRIVER=dummy TRUCKGAME_ASSETS=" + k.assets.path().string());
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find(k.line), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("stopped after 10 s"), std::string::npos) << r.output;
    }
}
