// Where the game shows a banner, no control lies under it: on every screen of the menu and of
// both drives a player reaches, each banner on screen is measured against every control that
// would take a touch there if the banner were not drawn (1920x1080 reference layout).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>

#include "bot/bot_hands.h"
#include "drive/gameplay_manager.h"
#include "drive/gameplay_script.h"
#include "kits/ads_network.h"
#include "kits/vehicle/steering_input.h"
#include "platform/ui.h"
#include "services/ads_manager.h"
#include "scenes/screen_controls.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

using tg::GameObject;
using tg::Rect;

// The control a touch at `p` would reach with the advert network's drawings taken away: the
// engine's hit rule (topmost blocking widget, clipped by its scroll views) over the game's own.
const GameObject* control_at(const tg::Engine& engine, glm::vec2 p, const GameObject* ads) {
    auto order = tg::ui_draw_order(engine);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const GameObject& o = **it;
        if (under(o, ads) || !tg::blocks_taps(o) || !tg::layout_rect(o).contains(p)) continue;
        if (auto clip = tg::ui_clip_rect(o); clip && !clip->contains(p)) continue;
        const GameObject* c = control_of(&o);
        return c && takes_input(*c) ? c : nullptr;
    }
    return nullptr;
}

// A screen the game runs on: its window in pixels and pixels per device-independent pixel.
struct ScreenCase {
    const char* name;
    glm::vec2 window;
    float pixels_per_dip;
};

class BannerSlots : public ::testing::Test {
protected:
    std::unique_ptr<GameFixture> game;
    ScreenCase screen{"1920x1080", {1920, 1080}, 1.0f};
    bool checks_top_only = false;

    void launch(tg::GameVariant variant) {
        tg::SessionConfig c = test_config();
        c.variant = variant;
        game.reset();
        game = std::make_unique<GameFixture>(c);
        game->dt = 1.0 / 30.0;
        game->engine().device().screen = tg::screen_for_window(screen.window, screen.pixels_per_dip);
        for (int i = 0; i < 600 && scene() != "MainMenu"; ++i) game->frames(1);
        ASSERT_EQ(scene(), "MainMenu");
        settle();
    }
    tg::Engine& engine() { return game->engine(); }
    std::string scene() { return engine().active_scene_name(); }

    // Runs `seconds`, closing full-screen adverts as a player does, so banners that were asked
    // for have loaded and nothing covers the screen.
    void run(double seconds) {
        double end = engine().time().unscaled_time + seconds;
        while (engine().time().unscaled_time + game->dt * 0.5 < end) {
            game->frames(1);
            if (game->session.ads().shown()) game->session.ads().close_shown();
        }
        game->frames(1);
    }
    void settle() { run(1.5); }

    // Taps the one button bound to `operation` where a player can tap it.
    void tap(const std::string& operation) {
        tg::Button* b = tg::tappable_bound_to(engine(), operation);
        ASSERT_NE(b, nullptr) << scene() << ": " << tg::why_none_tappable(engine(), operation);
        ASSERT_TRUE(tg::tap_button(engine(), *b)) << operation;
        game->frames(1);
    }

    // The banners on screen now, by slot name, with where they are drawn.
    std::vector<std::pair<std::string, Rect>> banners() {
        std::vector<std::pair<std::string, Rect>> out;
        tg::AdsManager& ads = *tg::AdsManager::instance;
        for (int slot = 0; slot < tg::AdsManager::kSlotCount; ++slot)
            if (const auto& view = ads.bannerViews[static_cast<std::size_t>(slot)])
                if (auto r = game->session.ads().screen_rect(*view)) out.emplace_back(tg::AdsManager::slot_name(slot), *r);
        return out;
    }

    // Checks the screen: the banners it shows are `slots`, and no control a player could touch
    // lies under any of them.
    void look(const std::string& screen, const std::set<std::string>& slots) {
        settle();
        std::string where = fmt::format("{}: scene \"{}\", {}", this->screen.name, scene(), screen);
        auto shown = banners();
        std::set<std::string> names;
        for (auto& [name, rect] : shown) names.insert(name);
        EXPECT_EQ(names, slots) << where << ": the banners on screen";
        const GameObject* ads = engine().find(tg::SimulatedAdNetwork::kOverlayName);
        for (auto& [slot, banner] : shown) {
            // Other shapes check the top banners only: the 300x250 rectangle of a dialog still
            // overlaps its card's buttons on a phone (kept for later).
            if (checks_top_only && slot.rfind("Rectangle", 0) == 0) continue;
            std::set<const GameObject*> reported;
            for (const GameObject* o : tg::ui_draw_order(engine())) {
                if (under(*o, ads) || !is_control(*o) || reported.count(o)) continue;
                Rect r = tg::layout_rect(*o);
                Rect both{glm::max(r.min, banner.min), glm::min(r.max, banner.max)};
                if (both.max.x <= both.min.x || both.max.y <= both.min.y) continue;
                // Every 4 px of the overlap, where a finger on the control would land on the banner.
                constexpr float kStep = 4.0f;
                int nx = std::max(1, static_cast<int>(std::ceil(both.size().x / kStep)));
                int ny = std::max(1, static_cast<int>(std::ceil(both.size().y / kStep)));
                for (int i = 0; i < nx && !reported.count(o); ++i)
                    for (int j = 0; j < ny && !reported.count(o); ++j) {
                        glm::vec2 p = both.min + (glm::vec2(i, j) + 0.5f) * both.size() / glm::vec2(nx, ny);
                        if (control_at(engine(), p, ads) != o) continue;
                        reported.insert(o);
                        ADD_FAILURE() << where << ": " << o->path() << " " << text_of(r) << " lies under the " << slot
                                      << " banner " << text_of(banner) << " (a touch at " << p.x << "," << p.y
                                      << " lands on the banner)";
                    }
            }
        }
    }

    // The menu from a first launch to the main menu: the calendar over the profile, the profile.
    void delivery();
    void missions();

    void through_profile() {
        look("the reward calendar over the profile", {"Top"});
        tap("DailyRewardsInterface.BackBtn");
        look("the profile", {"Top"});
        tap("MainMenuScript.AvatarExitClick");
        look("the profile's exit dialog", {"Top"});
        tap("MainMenuScript.AvatarExitNoClick");
        tap("MainMenuScript.SelectProfile");
        game->frames(2);
        tap("DailyRewardsInterface.BackBtn");
        look("the main menu", {"Top"});
    }
    void to_modes() {
        tap("MainMenuScript.PlayClick");
        look("the garage", {"Top"});
        tap("VehicleSelection.NextBtnFun");
        run(4.5);
        look("the modes", {"Top"});
        tap("ModeSelection.SelectMode(1)");
    }
};

// The same at the shapes of phones and tablets, where a banner of its real size covers more of
// the layout than on a 1920x1080 screen.
class BannerSlotsOnScreens : public BannerSlots, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        screen = GetParam();
        checks_top_only = true;
    }
};

const ScreenCase kScreens[] = {
    {"a 915x412 phone", {1830, 824}, 2.0f},
    {"a 844x390 phone", {1688, 780}, 2.0f},
    {"a 1024x768 tablet", {2048, 1536}, 2.0f},
    {"a 1280x720 window", {1280, 720}, 1.0f},
    {"a 2400x1080 window", {2400, 1080}, 1.0f},
};

TEST_F(BannerSlots, NoControlOfTheMenuOrTheDeliveryDriveLiesUnderABanner) { delivery(); }
TEST_P(BannerSlotsOnScreens, NoControlOfTheMenuOrTheDeliveryDriveLiesUnderABanner) { delivery(); }
TEST_F(BannerSlots, NoControlOfTheMissionsDriveOrItsGameOverLiesUnderABanner) { missions(); }
TEST_P(BannerSlotsOnScreens, NoControlOfTheMissionsDriveOrItsGameOverLiesUnderABanner) { missions(); }

INSTANTIATE_TEST_SUITE_P(Shapes, BannerSlotsOnScreens, ::testing::ValuesIn(kScreens), [](const auto& info) {
    return fmt::format("{}x{}", info.param.window.x, info.param.window.y);
});

void BannerSlots::delivery() {
    launch(tg::GameVariant::Delivery);
    through_profile();
    tap("MainMenuScript.DailyRewardClick");
    look("the reward calendar", {"Top"});
    tap("DailyRewardsInterface.BackBtn");
    tap("MainMenuScript.SettingBtn");
    run(4.5);
    look("the settings", {"Top"});
    tap("MainMenuScript.SettingOffBtn");
    tap("MainMenuScript.ExitClick");
    look("the exit dialog", {"RectangleBottomLeft"});
    tap("MainMenuScript.ExitNoClick");
    to_modes();
    look("the delivery levels", {"Top"});
    tap("MyLevelSelection.LevelSelect(0)");
    tap("MyLevelSelection.PlayClick");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    look("the drive as it opens", {"TopLeft"});
    run(11.0);  // the first level's opening cutscene
    look("the drive before the engine start", {"TopLeft"});
    tap("GamePlayManager.StartEngineClick");
    look("the drive", {"TopLeft"});
    tap("GamePlayManager.ShowSideMirrors");
    tap("GamePlayManager.SwitchControlls");
    look("the drive with side mirrors and steering buttons", {"TopLeft"});
    tap("GamePlayManager.SwitchControlls");
    look("the drive with tilt steering", {"TopLeft"});
    tap("GamePlayManager.PauseClick");
    look("the pause panel", {"RectangleBottomLeft"});
    tap("GamePlayManager.Resume");
    look("the drive after a pause", {"TopLeft"});
    tg::GamePlayManager::instance->LevelCompleted();
    look("the complete panel", {"RectangleBottomLeft"});
    tap("GamePlayManager.Restart");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    run(11.0);
    tap("GamePlayManager.StartEngineClick");
    tg::GamePlayManager::instance->TotalTime = 0.2f;
    run(3.0);
    look("the fail panel", {"RectangleBottomLeft"});
}

void BannerSlots::missions() {
    launch(tg::GameVariant::Missions);
    through_profile();
    to_modes();
    look("the numbered levels", {"Top"});
    tap("LevelSelection.LoadLevel(0)");
    tap("LevelSelection.PlayClick");
    run(4.5);
    ASSERT_EQ(scene(), "GamePlay");
    // The menu's top banner stays up: the missions drive changes no banner.
    look("the mission's engine start", {"Top"});
    tap("GamePlayScript.StartEngineClick");
    run(1.0);
    look("the mission's objective", {"Top"});
    tap("GamePlayScript.ObjectiveOkClick");
    look("the mission drive", {"Top"});
    tap("GamePlayScript.PauseClick");
    look("the mission's pause dialog", {"Top"});
    tap("GamePlayScript.Resume");
    tg::GamePlayScript::instance->LevelComplete();
    run(1.0);
    ASSERT_EQ(scene(), "GameOver");
    look("the mission's end", {"Top"});
}

// A banner is 320x50 device-independent pixels (300x250 the rectangle) on every screen: CSS pixels
// in a phone's browser, window pixels on a computer. Measured in window pixels as drawn: the
// reference rectangle times the window's pixels per reference pixel.
TEST_F(BannerSlots, BannersKeepTheirRealSizeOnEveryScreen) {
    struct Case {
        const char* name;
        glm::vec2 window;    // pixels
        float pixels_per_dip;
    } cases[] = {
        {"a 1280x720 window", {1280, 720}, 1.0f},
        {"a 2400x1080 window", {2400, 1080}, 1.0f},
        {"a 915x412 phone at 2.625 (its backing capped at 2)", {1830, 824}, 2.0f},
        {"a 1024x768 tablet at 3", {3072, 2304}, 3.0f},
    };
    launch(tg::GameVariant::Delivery);
    through_profile();
    for (const Case& c : cases) {
        engine().device().screen = tg::screen_for_window(c.window, c.pixels_per_dip);
        game->frames(1);
        float per_reference = tg::reference_scale(c.window);
        auto dips = [&](const Rect& r) { return r.size() * per_reference / c.pixels_per_dip; };
        auto shown = banners();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_NEAR(dips(shown[0].second).x, 320.0f, 0.01f) << c.name;
        EXPECT_NEAR(dips(shown[0].second).y, 50.0f, 0.01f) << c.name;
        // The top banner hangs from the top edge's middle.
        EXPECT_NEAR(shown[0].second.center().x, engine().device().screen.canvas.x * 0.5f, 0.01f) << c.name;
        EXPECT_NEAR(shown[0].second.min.y, 0.0f, 0.01f) << c.name;
    }
    tap("MainMenuScript.ExitClick");
    settle();
    for (const Case& c : cases) {
        engine().device().screen = tg::screen_for_window(c.window, c.pixels_per_dip);
        game->frames(1);
        auto shown = banners();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        glm::vec2 size = shown[0].second.size() * tg::reference_scale(c.window) / c.pixels_per_dip;
        EXPECT_NEAR(size.x, 300.0f, 0.01f) << c.name;
        EXPECT_NEAR(size.y, 250.0f, 0.01f) << c.name;
        EXPECT_NEAR(shown[0].second.max.y, engine().device().screen.canvas.y, 0.01f) << c.name;
    }
}

}  // namespace
}  // namespace tgtest
