// Every panel of the menu scene, drawn in a real window at the phone shapes the game supports:
// each must put something on screen beyond the bare background. Set TG_PICTURE_DIR to keep the
// pictures for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/frame_capture.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

struct PanelCase {
    const char* name;
    std::vector<const char*> shown;  // under Canvas, back to front
};

const std::vector<PanelCase>& panels() {
    static const std::vector<PanelCase> cases{
        {"profile", {"ProfilePanel"}},
        {"main_menu", {"MainmenuPanel"}},
        {"settings", {"MainmenuPanel", "SettingsPanel"}},
        {"loading", {"MainmenuPanel", "LoadingPanel"}},
        {"garage", {"VehicleSelectionPanel"}},
        {"exit_dialog", {"MainmenuPanel", "ExitDialog"}},
        {"avatar_exit_dialog", {"ProfilePanel", "AvatarExitDialog"}},
        {"no_internet", {"MainmenuPanel", "internetPanel"}},
        {"no_advert", {"MainmenuPanel", "adnotavailpanel"}},
        {"calendar", {"MainmenuPanel", "DailyRewards/DailyRewardPanel"}},
        {"calendar_over_profile", {"ProfilePanel", "DailyRewards/DailyRewardPanel"}},
        {"coin_prize", {"MainmenuPanel", "DailyRewards/DailyRewardPanel", "DailyRewards/panelReward"}},
        {"truck_prize", {"MainmenuPanel", "DailyRewards/DailyRewardPanel", "DailyRewards/panelRewardCar"}},
    };
    return cases;
}

// Only the background and the given panels on screen. A panel inside a placed part ("A/B")
// shows its part's object and, of that object's children, only what is listed.
void show_only(tgtest::DesktopWindow& w, const std::vector<const char*>& shown) {
    for (auto& child : w.object("Canvas").children())
        if (child->name() != "Background") child->set_active(false);
    for (const char* name : shown) {
        std::string path = std::string("Canvas/") + name;
        auto slash = path.rfind('/');
        if (slash > std::string("Canvas").size()) {
            tg::GameObject& part = w.object(path.substr(0, slash));
            if (!part.active_self())
                for (auto& child : part.children()) child->set_active(false);
            part.set_active(true);
        }
        w.object(path).set_active(true);
    }
}

double differing_share(const tg::Picture& a, const tg::Picture& b) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
        differing += d > 24 ? 1 : 0;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgb.size() / 3);
}

class MenuPictures : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(MenuPictures, EveryPanelDrawsMoreThanTheBareBackground) {
    glm::ivec2 size = GetParam();
    tgtest::DesktopWindow w("MainMenu", size);
    tgtest::TempDir dir;
    const char* keep = std::getenv("TG_PICTURE_DIR");
    std::filesystem::path out = keep ? std::filesystem::path(keep) : dir.path();
    std::string suffix = std::to_string(size.x) + "x" + std::to_string(size.y);

    // A player with a name and an avatar, so the badge on the main menu shows them.
    w.engine().store().set_string("ProfileName", "Mira");
    w.engine().store().set_int("ProfileImage", 2);
    auto capture = [&](const std::string& name) {
        auto png = out / (name + "_" + suffix + ".png");
        w.frames(8);  // the badge fills in 0.1 s after it shows
        EXPECT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, png));
        return tg::read_png(png);
    };
    show_only(w, {});
    tg::Picture bare = capture("bare");
    ASSERT_EQ(bare.width, size.x);
    ASSERT_EQ(bare.height, size.y);
    for (const PanelCase& c : panels()) {
        SCOPED_TRACE(c.name);
        show_only(w, c.shown);
        tg::Picture pic = capture(c.name);
        // A panel fills a good part of the screen with its cards, texts and buttons.
        EXPECT_GT(differing_share(pic, bare), 0.02);
        if (c.shown.size() > 1) {
            // A dialog or pop-up changes what the panel beneath showed.
            show_only(w, {c.shown.begin(), c.shown.end() - 1});
            tg::Picture under = capture(std::string(c.name) + "_under");
            EXPECT_GT(differing_share(pic, under), 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, MenuPictures,
                         ::testing::Values(glm::ivec2{1280, 720}, glm::ivec2{1920, 1080}, glm::ivec2{1440, 1080}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
