// The drive's data on a copy of the shipped assets with one fault each: a level that cannot be
// won (no countdown, no cargo, no delivery point, a key given twice so one value is lost) and
// content that cannot be built (a city cut in half, a route line without its points, a missing
// resource) are refused when the drive loads, naming the file, the object and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "scenes/city_builder.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"
#include "support/assets_copy.h"

using namespace tg;

namespace {

struct Fault {
    const char* what;
    const char* file;     // below the assets
    const char* find;     // replaced by `with`; null: the file is removed
    const char* with;
    const char* named;    // the file the error names, below the assets
    std::vector<std::string> parts;  // in the error, after the file's path
};

// The line of the first `needle` in `text`, from 1.
int line_of(const std::string& text, const std::string& needle) {
    auto at = text.find(needle);
    return at == std::string::npos ? -1 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

std::string load_error(const tgtest::AssetsCopy& assets) {
    ComponentRegistry registry;
    register_game_components(registry);
    SceneLibrary library(assets.path(), registry);
    add_city_builder(library);
    try {
        library.build_scene("GamePlay");
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(DriveData, TheShippedDriveLoadsFromACopy) {
    tgtest::AssetsCopy assets;
    EXPECT_EQ(load_error(assets), "");
}

TEST(DriveData, ALevelThatCannotBeWonOrBuiltIsRefusedNamingFileObjectAndField) {
    const Fault faults[] = {
        {"a countdown of 0", "scenes/GamePlay.json", "\"Time\": 231", "\"Time\": 0", "scenes/GamePlay.json",
         {": GamePlayManager: field \"GamePlayManager.Level[0].Time\": must be above 0 seconds, got 0"}},
        {"a countdown below 0", "scenes/GamePlay.json", "\"Time\": 207", "\"Time\": -5", "scenes/GamePlay.json",
         {": GamePlayManager: field \"GamePlayManager.Level[2].Time\": must be above 0 seconds, got -5"}},
        {"a key given twice", "scenes/GamePlay.json", "\"levelno\": \"1\",", "\"levelno\": \"1\", \"Time\": 999,",
         "scenes/GamePlay.json", {"the key \"Time\" is given twice in objects[", "].components[0].Level[0] (first on line"}},
        {"a level without its cargo", "scenes/GamePlay.json", "\"tag\": \"Container\",", "", "scenes/GamePlay.json",
         {": GamePlayManager: field \"GamePlayManager.Level[0]\": the level \"Levels/Level1\" has no cargo"}},
        {"a level without its delivery point", "scenes/GamePlay.json", "\"FinishPoint\": \"Levels/Level2/Finish\"",
         "\"FinishPoint\": null", "scenes/GamePlay.json",
         {": GamePlayManager: field \"GamePlayManager.Level[1].FinishPoint\": is not set"}},
        {"a delivery point that is not one", "scenes/GamePlay.json", "\"FinishPoint\": \"Levels/Level3/Finish\"",
         "\"FinishPoint\": \"Levels/Level3/Start\"", "scenes/GamePlay.json",
         {"field \"GamePlayManager.Level[2].FinishPoint\": \"Levels/Level3/Start\" is tagged"}},
        {"a negative level pay", "scenes/GamePlay.json", "\"LevelPay\": 250", "\"LevelPay\": -250",
         "scenes/GamePlay.json", {": GamePlayManager: field \"GamePlayManager.LevelPay\": must be 0 or more coins, got -250"}},
        {"a negative bonus", "scenes/GamePlay.json", "\"BonusPay\": 500", "\"BonusPay\": -1", "scenes/GamePlay.json",
         {": GamePlayManager: field \"GamePlayManager.BonusPay\": must be 0 or more coins, got -1"}},
        {"a city cut in half", "maps/city.json", "{\"from\": \"J10\", \"to\": \"J11\"},", "", "maps/city.json",
         {": routes[0].nodes[3]: no road joins \"J11\" to \"J10\""}},
        {"a route line without its points", "scenes/GamePlay.json", "\"City/Points/Level2Way1\"",
         "\"City/Points/Level2Way9\"", "scenes/GamePlay.json",
         {": Levels/Level2/Way1: field", "no object at path \"City/Points/Level2Way9\""}},
        {"a missing resource", "resources/DeliveryPoint.json", nullptr, nullptr, "scenes/GamePlay.json",
         {": Levels/Level1/Finish: field \"resource\": ", "no resource named \"DeliveryPoint\""}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        tgtest::AssetsCopy assets;
        std::vector<std::string> parts = f.parts;
        if (f.find) {
            // The second key is the file's own "Time", further down: its line leads the message.
            if (std::string(f.what) == "a key given twice")
                parts.insert(parts.begin(), ":" + std::to_string(line_of(assets.text(f.file), "\"Time\": 231")) + ": ");
            assets.replace(f.file, f.find, f.with);
        } else {
            assets.remove(f.file);
        }
        std::string error = load_error(assets);
        ASSERT_FALSE(error.empty()) << "the drive loaded";
        std::string file = (assets / f.named).string();
        ASSERT_EQ(error.rfind(file, 0), 0u) << error;
        for (const std::string& p : parts) EXPECT_NE(error.find(p), std::string::npos) << p << "\n" << error;
    }
}
