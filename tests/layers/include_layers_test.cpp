// The layers' direction, include by include: the game's own sources, and a planted tree that
// shows each way a wrong include is caught.
#include "layers/include_layers.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each bad include becomes its own non-fatal failure, so one run lists them all. The file count is
// asserted first because a tree without sources would give an empty bad list and pass unnoticed.
TEST(IncludeLayers, EveryIncludeInSrcFollowsTheDirection) {
    tgtest::IncludeScan scan = tgtest::check_includes(fs::path(TG_TESTS_DIR) / ".." / "src", tgtest::allowed_includes());
    ASSERT_GT(scan.files, 0) << "no sources found under src/";
    for (const tgtest::BadInclude& b : scan.bad) ADD_FAILURE() << "src/" << b.message();
}

// One planted source file and the verdict expected for it. The first folder in the file's path
// decides which layer is including.
struct PlantedCase {
    const char* file;
    const char* include_line;
    const char* message;  // "" when the include is allowed
};

class IncludeLayersPlanted : public ::testing::TestWithParam<PlantedCase> {};

// Plants a single file in an empty temporary root and scans it with the real table, so a change to
// the allowed folders can change these results too. The included headers need not exist, since the
// scan reads only the text of the include lines.
TEST_P(IncludeLayersPlanted, ReportsFileLineAndFolders) {
    const PlantedCase& c = GetParam();
    tgtest::TempDir dir;
    fs::create_directories((dir / c.file).parent_path());
    std::ofstream(dir / c.file) << "#pragma once\n#include <vector>\n" << c.include_line << "\n";
    tgtest::IncludeScan scan = tgtest::check_includes(dir.path(), tgtest::allowed_includes());
    EXPECT_EQ(scan.files, 1);
    // Looks at the first character because comparing the pointer with "" would compare addresses,
    // not text.
    if (*c.message == '\0') {
        for (const tgtest::BadInclude& b : scan.bad) ADD_FAILURE() << "reported an allowed include: " << b.message();
    } else {
        // Stops here on a wrong count, since the next line reads the first entry.
        ASSERT_EQ(scan.bad.size(), 1u);
        EXPECT_EQ(scan.bad[0].message(), c.message);
    }
}

// Beyond plain wrong directions, some rows pin down how an include is resolved. From drive/,
// "../scenes/catalogue.h" normalises to scenes/catalogue.h and counts as scenes, while the bare
// "truck_parts.h" counts as drive itself. <services/...> is caught because services is in the
// table, and <glm/glm.hpp> passes because glm is not. The tools folder has no entry of its own, so
// its include of platform is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeLayersPlanted,
    ::testing::Values(
        PlantedCase{"desktop/app_window.cpp", "#include \"web/browser_page.h\"",
                    "desktop/app_window.cpp:3: folder desktop may not include folder web"},
        PlantedCase{"kits/vehicle/wheel.h", "#include \"drive/player_script.h\"",
                    "kits/vehicle/wheel.h:3: folder kits may not include folder drive"},
        PlantedCase{"platform/engine.cpp", "  #  include \"state/coins.h\"",
                    "platform/engine.cpp:3: folder platform may not include folder state"},
        PlantedCase{"drive/truck.cpp", "#include \"../scenes/catalogue.h\"",
                    "drive/truck.cpp:3: folder drive may not include folder scenes"},
        PlantedCase{"state/coins.h", "#include <services/sound_manager.h>",
                    "state/coins.h:3: folder state may not include folder services"},
        PlantedCase{"app/main.cpp", "#include \"web/browser_page.h\"",
                    "app/main.cpp:3: folder app may not include folder web"},
        PlantedCase{"services/gateway.cpp", "#include \"kits/ads_network.h\"",
                    "services/gateway.cpp:3: folder services may not include folder kits"},
        PlantedCase{"tools/thing.cpp", "#include \"platform/log.h\"",
                    "tools/thing.cpp:3: folder tools may not include folder platform"},
        PlantedCase{"bot/bot_menu.cpp", "#include \"qa/qa_commands.h\"",
                    "bot/bot_menu.cpp:3: folder bot may not include folder qa"},
        PlantedCase{"qa/qa_runner.cpp", "#include \"replay/recorder.h\"",
                    "qa/qa_runner.cpp:3: folder qa may not include folder replay"},
        PlantedCase{"session/headless.cpp", "#include \"app/bot_run.h\"",
                    "session/headless.cpp:3: folder session may not include folder app"},
        PlantedCase{"scenes/scene_loader.cpp", "#include \"session/game_session.h\"",
                    "scenes/scene_loader.cpp:3: folder scenes may not include folder session"},
        PlantedCase{"replay/replayer.cpp", "#include \"qa/qa_parser.h\"", ""},
        PlantedCase{"frontend/garage.cpp", "#include \"rewards/daily_reward.h\"", ""},
        PlantedCase{"rewards/daily_reward.cpp", "#include \"frontend/menu.h\"", ""},
        PlantedCase{"desktop/world.cpp", "#include \"kits/tween.h\"", ""},
        PlantedCase{"web/web_main.cpp", "#include \"app/windowed_game.h\"", ""},
        PlantedCase{"drive/truck.cpp", "#include \"truck_parts.h\"", ""},
        PlantedCase{"scenes/city.cpp", "#include <glm/glm.hpp>", ""}));

}  // namespace
