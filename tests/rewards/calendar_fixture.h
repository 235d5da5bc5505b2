#pragma once
// The calendar as the menu places it, in a small scene of its own: a canvas with a settings
// panel and the real calendar resource.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "rewards/daily_rewards_interface.h"
#include "session/session_config.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {

inline std::string asset_text(const std::string& relative) {
    std::ifstream in(tg::assets_dir() / relative);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The calendar resource in a small scene of its own, with a fake clock to move.
class CalendarTest : public ::testing::Test, public EngineFixture {
protected:
    CalendarTest() {
        scenes.add_resource("DailyRewardCalendar", asset_text("resources/DailyRewardCalendar.json"));
        scenes.add_resource("DayCell", asset_text("resources/DayCell.json"));
    }

    // The scene text; `overrides` are more "set" entries of the placement.
    static std::string scene(const std::string& overrides = "") {
        return fmt::format(R"({{ "name": "MainMenu", "objects": [
            {{ "name": "Canvas", "components": [ {{ "type": "Canvas" }} ], "children": [
                {{ "name": "SettingsPanel", "active": false, "rect": {{ "anchorMin": [0, 0], "anchorMax": [1, 1] }} }},
                {{ "resource": "DailyRewardCalendar", "name": "DailyRewards",
                   "set": {{ "DailyRewardsInterface.SettingPanel": "Canvas/SettingsPanel" {} }} }} ] }} ] }})",
                           overrides.empty() ? "" : ", " + overrides);
    }

    // Opens the menu scene and lets the calendar start.
    tg::DailyRewardsInterface& open(const std::string& overrides = "") {
        load(scene(overrides));
        frames(1);
        return ui();
    }
    tg::DailyRewardsInterface& ui() { return *tg::DailyRewardsInterface::instance; }
    tg::DailyRewards& model() { return *ui().dailyRewards; }
    tg::DailyRewardUI& cell(int day) { return *ui().dailyRewardsUI.at(static_cast<std::size_t>(day - 1)); }
    std::string timer(int day) { return cell(day).TimerTxt->text; }
    bool shown(const tg::Handle<tg::GameObject>& o) { return o->active_in_hierarchy(); }
    bool panel_open() { return shown(ui().DailyRewardPanel); }

    // As if `day` had been claimed `hours` ago by the device clock.
    void claimed(int day, double hours) {
        tg::DateTime t = clock.now();
        t.ticks -= static_cast<std::int64_t>(hours * 3600.0 * tg::kTicksPerSecond);
        store.set_string(tg::keys::LastRewardTime, tg::format_round_trip(t));
        store.set_int(tg::keys::LastReward, day);
    }
    // Taps the claim button of `day` as a player would, between two frames.
    bool tap_claim(int day) { return tg::tap_button(*engine, *cell(day).BtnGetIt->get_component<tg::Button>()); }
    void run(double seconds) { frames(static_cast<int>(seconds / dt + 0.5)); }
    int errors_containing(const std::string& part) const {
        int n = 0;
        for (auto& l : log.lines())
            if (l.level == tg::LogLevel::Error && l.text.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace tgtest
