// The calendar as the menu scene places it.
#include <gtest/gtest.h>

#include "rewards/daily_rewards_interface.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Builds the real menu scene without running a frame, so it checks what the scene data sets and
// not what the calendar does once it starts.
TEST(CalendarInTheMenu, IsWiredToTheSettingsAndDrawnAboveTheProfile) {
    GameFixture game;
    auto scene = game.session.scenes().build_scene("MainMenu");
    tg::GameObject* canvas = scene->find("Canvas");
    ASSERT_NE(canvas, nullptr);
    std::vector<tg::DailyRewardsInterface*> calendars;
    canvas->get_components_in_children(calendars);
    ASSERT_EQ(calendars.size(), 1u);
    tg::DailyRewardsInterface& c = *calendars.front();
    ASSERT_TRUE(c.SettingPanel) << "the menu sets the settings panel of the calendar's settings button";
    EXPECT_EQ(c.SettingPanel->path(), "Canvas/SettingsPanel");
    // Gives the position, among the canvas's direct children, of the branch that holds `o`. The
    // climb ends only at a child of the canvas, so `o` must lie below it.
    auto index_of = [&](const tg::GameObject& o) {
        const tg::GameObject* top = &o;
        while (top->parent() != canvas) top = top->parent();
        for (std::size_t i = 0; i < canvas->child_count(); ++i)
            if (canvas->child(i) == top) return i;
        return canvas->child_count();
    };
    // A greater child index means drawn later, and so on top.
    EXPECT_GT(index_of(*c.DailyRewardPanel), index_of(*scene->find("Canvas/ProfilePanel")))
        << "both open on a fresh install, and the calendar comes first";
    EXPECT_GT(index_of(*c.DailyRewardPanel), index_of(*scene->find("Canvas/MainmenuPanel")));
}

}  // namespace
}  // namespace tgtest
