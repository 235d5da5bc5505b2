// The drive's HUD laid out on screens of several shapes and safe areas, through the real scene:
// what the design keeps to an edge stays there, inside the phone's safe area; and on the
// headless 1920x1080 screen every rectangle is exactly where the scene file puts it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

class ScreenLayout : public ::testing::Test {
protected:
    std::unique_ptr<GameFixture> game;
    void SetUp() override {
        tg::SessionConfig c = test_config();
        c.first_scene = "GamePlay";
        game = std::make_unique<GameFixture>(c);
        game->frames(2);
        ASSERT_EQ(game->engine().active_scene_name(), "GamePlay");
    }
    tg::Rect rect(const std::string& path) { return tg::layout_rect(*game->engine().find(path)); }
};

TEST_F(ScreenLayout, TheHudKeepsToTheEdgesInsideTheSafeArea) {
    struct Case {
        const char* name;
        glm::vec2 window;
        glm::vec4 insets;  // window pixels: left, top, right, bottom
    } cases[] = {
        {"20:9, no notch", {2400, 1080}, {0, 0, 0, 0}},
        {"20:9, a notch on the left", {2400, 1080}, {90, 0, 0, 40}},
        {"20:9 at half the pixels, a notch on the right", {1200, 540}, {0, 0, 45, 20}},
        {"21:9, both sides", {2520, 1080}, {100, 0, 100, 0}},
        {"4:3", {1024, 768}, {0, 0, 0, 0}},
    };
    // GO's gap to the right edge as the scene file places it on the design's screen.
    game->engine().device().screen = tg::screen_for_window({1920, 1080}, 1.0f, glm::vec4(0.0f));
    const float go_gap = 1920.0f - rect("Canvas/AllControls/RaceBtn").max.x;
    for (const Case& c : cases) {
        tg::Screen& screen = game->engine().device().screen;
        screen = tg::screen_for_window(c.window, 1.0f, c.insets);
        glm::vec4 in = screen.safe_insets;  // reference pixels
        glm::vec2 canvas = screen.canvas;
        std::string at = fmt::format("{} ({}x{} canvas)", c.name, canvas.x, canvas.y);
        EXPECT_NEAR(rect("Canvas/AllControls/PauseBtn").min.x, 30.0f + in.x, 0.01f) << at;
        EXPECT_NEAR(rect("Canvas/AllControls/WheelPanel/SteeringWheel").min.x, 70.0f + in.x, 0.01f) << at;
        EXPECT_NEAR(canvas.y - rect("Canvas/AllControls/WheelPanel/SteeringWheel").max.y, 60.0f + in.w, 0.01f) << at;
        EXPECT_NEAR(canvas.x - rect("Canvas/MiniMap").max.x, 30.0f + in.z, 0.01f) << at;
        EXPECT_NEAR(canvas.x - rect("Canvas/AllControls/RaceBtn").max.x, go_gap + in.z, 0.01f) << at;
        EXPECT_NEAR(rect("Canvas/Dashboard").center().x, canvas.x * 0.5f, 0.01f) << at;
        // The drive's backdrops stretch over the whole screen.
        tg::Rect fade = rect("Canvas/FadePanel");
        EXPECT_EQ(fade.min, glm::vec2(0.0f)) << at;
        EXPECT_EQ(fade.max, canvas) << at;
    }
}

// The headless screen is the design's: nothing moves, so every script and replay taps where it did.
TEST_F(ScreenLayout, OnTheDesignsOwnScreenEveryRectIsWhereTheSceneFilePutsIt) {
    int checked = 0;
    for (tg::RectLayout* r : game->engine().find_objects_of_type<tg::RectLayout>()) {
        const tg::GameObject& o = r->game_object();
        const tg::GameObject* p = o.parent();
        if (!p || r->anchor_min != r->anchor_max || r->device_pixels || o.get_component<tg::Canvas>()) continue;
        tg::Rect parent = tg::layout_rect(*p), mine = tg::layout_rect(o);
        glm::vec2 expect_min = parent.min + r->anchor_min * parent.size() + r->offset_min;
        EXPECT_EQ(mine.min, expect_min) << o.path();
        EXPECT_EQ(mine.size(), r->offset_max - r->offset_min) << o.path();
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace tgtest
