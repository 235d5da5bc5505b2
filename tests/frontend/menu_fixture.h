#pragma once
// The real game from the splash to its menu scene, with short ways to tap and look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/main_menu_script.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace tgtest {

// The real game brought to its menu scene, with short ways to tap and look.
class MenuTest : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> save_dir;  // before the game, so the game ends first
    std::unique_ptr<GameFixture> game;

    // Launches on a fresh memory store and runs until the menu has had its first frames.
    void launch(int memory_mb = 4096, bool offline = false) {
        tg::SessionConfig c = test_config();
        c.memory_mb = memory_mb;
        c.offline = offline;
        game.reset();  // the old run ends first, so its statics clear before the new ones are set
        game = std::make_unique<GameFixture>(c);
        to_menu();
    }
    // Launches on a save folder of its own, so a relaunch keeps what was saved.
    void launch_with_save() {
        game.reset();
        save_dir = std::make_unique<TempDir>();
        game = std::make_unique<GameFixture>(test_config(save_dir->path()));
        to_menu();
    }
    void to_menu() {
        if (claimed_today) claim_calendar_now();
        for (int i = 0; i < 2000 && engine().active_scene_name() != "MainMenu"; ++i) game->frames(1);
        ASSERT_EQ(engine().active_scene_name(), "MainMenu");
        game->frames(2);
        // The calendar opens over every panel (it keeps open by default); a player closes it.
        if (claimed_today && shown(kCalendar)) tap(kCalendarBack);
    }
    // As if today's calendar prize had been taken, so the calendar stays out of the way.
    bool claimed_today = true;
    void claim_calendar_now() {
        store().set_string(tg::keys::LastRewardTime, tg::format_round_trip(game->session.clock().now()));
        store().set_int(tg::keys::LastReward, 1);
    }
    // Loads the menu scene again, as the return from a drive does.
    void reload_menu() {
        engine().load_scene_async("MainMenu");
        game->frames(3);
        if (claimed_today && shown(kCalendar)) tap(kCalendarBack);
    }
    void relaunch() {
        game->session.relaunch();
        to_menu();
    }

    tg::Engine& engine() { return game->engine(); }
    tg::SaveStore& store() { return game->store(); }
    tg::MainMenuScript& menu() { return *tg::MainMenuScript::instance; }
    void run(double seconds) { game->frames(static_cast<int>(seconds / game->dt + 0.5)); }

    tg::GameObject& at(const std::string& path) {
        tg::GameObject* o = engine().find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }
    std::string text(const std::string& path) { return at(path).get_component<tg::Text>()->text; }
    // Taps as a player does: fails when the button is covered, hidden or not interactable.
    void tap(const std::string& path) {
        auto* b = at(path).get_component<tg::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(tg::tap_button(engine(), *b)) << path << " cannot be tapped";
        game->frames(1);
    }
    bool logged(const std::string& line) { return game->log().contains(line); }
    bool marked(const tg::Handle<tg::GameObject>& choice) { return choice->get_component<tg::Animation>()->enabled(); }
    bool mark_on(const tg::Handle<tg::GameObject>& button) { return button->child(0)->active_self(); }

    static constexpr const char* kProfile = "Canvas/ProfilePanel";
    static constexpr const char* kMainMenu = "Canvas/MainmenuPanel";
    static constexpr const char* kCard = "Canvas/ProfilePanel/Card/";
    static constexpr const char* kSettings = "Canvas/SettingsPanel/Card/";
    static constexpr const char* kCalendar = "Canvas/DailyRewards/DailyRewardPanel";
    static constexpr const char* kCalendarBack = "Canvas/DailyRewards/DailyRewardPanel/Card/TitleBand/BackBtn";
};

}  // namespace tgtest
