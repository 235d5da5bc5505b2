// A level that cannot be loaded, reached as a player reaches it (the level screen's Play): the
// loading screen goes back to the menu, which says "This level could not be loaded" for a moment;
// the error line names the file and the fault. A menu reached the usual way shows no notice.
#include <string>

#include "frontend/levels_fixture.h"
#include "support/assets_copy.h"

namespace tgtest {
namespace {

class LevelLoadNoticeTest : public LevelsTest {
protected:
    // The game on `assets`, past the profile, on the main menu.
    void launch_on(const AssetsCopy& assets) {
        tg::SessionConfig c = test_config();
        c.assets_dir = assets.path();
        game.reset();
        game = std::make_unique<GameFixture>(c);
        to_menu();
        tap(std::string(kCard) + "ConfirmBtn");
    }
    // The first level's Play, then the loading screen's 4 s with its advert closed at 2 s.
    void play_first_level() {
        open_levels();
        tap(delivery_card(0));
        tap(std::string(kLevels) + "/PlayBtn");
        ASSERT_TRUE(shown("Canvas/LoadingPanel"));
        run(2.05);
        if (game->session.ads().shown()) game->session.ads().close_shown();
        run(2.1);
    }
    bool error_names(const std::string& part) {
        for (auto& l : game->log().lines())
            if (l.level == tg::LogLevel::Error && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    static constexpr const char* kNotice = "Canvas/LevelLoadFailedNotice";
};

TEST_F(LevelLoadNoticeTest, ADriveThatFailsToLoadGoesBackToTheMenuWithTheNotice) {
    struct Fault {
        const char* what;
        const char* file;
        const char* find;  // null: the file is removed
        const char* with;
        const char* named;  // the file the error line names
    } faults[] = {
        {"a countdown of 0", "scenes/GamePlay.json", "\"Time\": 231", "\"Time\": 0", "scenes/GamePlay.json"},
        {"a city cut in half", "maps/city.json", "{\"from\": \"J10\", \"to\": \"J11\"},", "", "maps/city.json"},
        {"a missing resource", "resources/DeliveryPoint.json", nullptr, nullptr, "scenes/GamePlay.json"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        AssetsCopy assets;
        if (f.find) assets.replace(f.file, f.find, f.with);
        else assets.remove(f.file);
        launch_on(assets);
        EXPECT_FALSE(shown(kNotice)) << "no notice on the way in";
        play_first_level();
        ASSERT_EQ(engine().active_scene_name(), "MainMenu");
        EXPECT_FALSE(shown("Canvas/LoadingPanel"));
        EXPECT_TRUE(shown(kNotice));
        EXPECT_EQ(text(std::string(kNotice) + "/Card/Heading"), "This level could not be loaded");
        EXPECT_TRUE(error_names("cannot load scene \"GamePlay\": " + (assets / f.named).string()));
        // The notice hides itself; the menu plays on.
        run(3.1);
        EXPECT_FALSE(shown(kNotice));
        reload_menu();
        EXPECT_FALSE(shown(kNotice)) << "the menu loaded as asked says nothing";
    }
}

}  // namespace
}  // namespace tgtest
