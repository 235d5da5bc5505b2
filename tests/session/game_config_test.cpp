// assets/game.json: the variant of the build, checked when the game starts.
#include <gtest/gtest.h>

#include <fstream>

#include "scenes/scene_loader.h"
#include "session/game_config.h"
#include "session/game_session.h"
#include "session/session_config.h"
#include "support/temp_dir.h"

namespace {

using tg::GameVariant;

// Loads the variant from the shipped game.json, from small files written for each case, and
// through a whole GameSession. A faulty file must throw a SceneError that starts with its path,
// and a variant set in the SessionConfig must win over the file.
TEST(GameSettingsFile, TheShippedFileIsTheDeliveryBuild) {
    EXPECT_EQ(tg::load_game_settings(tg::assets_dir() / "game.json").variant, GameVariant::Delivery);
}

TEST(GameSettingsFile, ReadsEitherVariantAndNamesTheFileForEveryFault) {
    // A row sets either variant or error, and that choice decides whether the load has to succeed
    // or throw.
    struct Case {
        const char* text;  // nullptr: no file
        std::optional<GameVariant> variant;
        const char* error;
    } cases[] = {
        {"{\"variant\": \"missions\"}", GameVariant::Missions, nullptr},
        {"// the build\n{\"variant\": \"delivery\"}", GameVariant::Delivery, nullptr},
        {nullptr, std::nullopt, "cannot read the file"},
        {"{\"variant\": ", std::nullopt, "not valid JSON"},
        {"[\"delivery\"]", std::nullopt, "expected an object"},
        {"{}", std::nullopt, "\"variant\" is missing"},
        {"{\"variant\": \"arcade\"}", std::nullopt, "\"variant\" must be \"delivery\" or \"missions\", got \"arcade\""},
        {"{\"variant\": 2}", std::nullopt, "got number"},
        {"{\"variant\": \"delivery\", \"levels\": 9}", std::nullopt, "unknown key \"levels\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // A new folder for each case keeps the row without a file from finding the one written
        // before it.
        tgtest::TempDir dir;
        auto file = dir / "game.json";
        if (c.text) std::ofstream(file) << c.text;
        try {
            tg::GameSettings s = tg::load_game_settings(file);
            // Fails a bad row that loaded, and guards the read of *c.variant below.
            ASSERT_TRUE(c.variant) << "should not load";
            EXPECT_EQ(s.variant, *c.variant);
        } catch (const tg::SceneError& e) {
            // A good row has a null error, which must not reach find().
            ASSERT_TRUE(c.error) << e.what();
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so 0 means that the
            // message begins with the path.
            EXPECT_EQ(what.rfind(file.string() + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
    }
}

TEST(GameSettingsFile, TheOptionOverridesTheFileForTheSessionAndItsEngines) {
    tg::SessionConfig c;
    c.assets_dir = tg::assets_dir();
    c.variant = GameVariant::Missions;
    tg::GameSession s(c);
    EXPECT_EQ(s.settings().variant, GameVariant::Missions);
    // The engine is asked for its settings only after launch, and must hold the same variant as
    // the session.
    s.launch();
    ASSERT_NE(s.engine().service<tg::GameSettings>(), nullptr);
    EXPECT_EQ(s.engine().service<tg::GameSettings>()->variant, GameVariant::Missions);
    // With no override left, the variant comes from the shipped file again.
    c.variant.reset();
    EXPECT_EQ(tg::GameSession(c).settings().variant, GameVariant::Delivery);
}

}  // namespace
