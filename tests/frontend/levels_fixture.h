#pragma once
// The menu from the main menu on to the mode and level screens, as a player reaches them.
#include <string>

#include "frontend/level_selection.h"
#include "frontend/menu_fixture.h"
#include "frontend/my_level_selection.h"
#include "services/sound_manager.h"

namespace tgtest {

class LevelsTest : public MenuTest {
protected:
    // Launches with `variant`, past the profile, on the main menu.
    void launch_to_menu(tg::GameVariant variant = tg::GameVariant::Delivery, bool offline = false) {
        tg::SessionConfig c = test_config();
        c.variant = variant;
        c.offline = offline;
        game.reset();
        game = std::make_unique<GameFixture>(c);
        to_menu();
        tap(std::string(kCard) + "ConfirmBtn");
    }
    // Play on the main menu, then the garage's Next with the first truck: the mode screen opens
    // behind the loading panel 4 s later, after the interstitial at 2 s is closed.
    void open_modes() {
        tap("Canvas/MainmenuPanel/PlayBtn");
        tap("Canvas/VehicleSelectionPanel/NextBtn");
        run(2.05);
        if (game->session.ads().shown()) game->session.ads().close_shown();
        run(2.0);
        ASSERT_TRUE(shown(kModePanel));
    }
    void open_levels() {
        open_modes();
        tap(std::string(kModePanel) + "/CargoDelivery");
    }
    // Leaves the level screen for the modes and comes back: a new opening.
    void reopen_levels(const char* panel = kLevels) {
        tap(std::string(panel) + "/TitleBand/BackBtn");
        tap(std::string(kModePanel) + "/CargoDelivery");
    }

    tg::MyLevelSelection& levels() { return *tg::MyLevelSelection::instance; }
    tg::LevelSelection& numbered() { return *tg::LevelSelection::instance; }
    std::string delivery_card(int level) { return std::string(kLevels) + "/Levels/Level" + std::to_string(level + 1); }
    std::string numbered_card(int level) { return std::string(kNumbered) + "/Levels/Level" + std::to_string(level + 1); }
    // Child `child` of a card is active in its own right.
    bool card_child(const std::string& card, std::size_t child) { return at(card).child(child)->active_self(); }
    int key(std::string_view k) { return store().get_int(k); }
    int flag(std::string_view base, int i) { return store().get_int(tg::keys::indexed(base, i)); }
    int clicks() { return tg::SoundManager::instance->ButtonsSound->play_count(); }

    static constexpr const char* kModePanel = "Canvas/ModeSelectionPanel";
    static constexpr const char* kModeScript = "ModeSelectionScript";
    static constexpr const char* kLevels = "Canvas/LevelSelectionPanel";
    static constexpr const char* kLevelsScript = "LevelSelectionScript";
    static constexpr const char* kNumbered = "Canvas/NumberedLevelPanel";
    static constexpr const char* kNumberedScript = "NumberedLevelScript";
};

}  // namespace tgtest
