// The game at every landscape shape from 4:3 to 21:9 in a real window: the canvas takes the
// window's shape, panels kept to an edge stay at that edge, nothing lies off the screen, a click
// on a button's drawn centre presses it; a resize follows at once, and a window taller than wide
// shows the notice that asks to turn the phone instead of the game.
#include <gtest/gtest.h>

#include <string>

#include <SDL.h>
#include <fmt/format.h>

#include "desktop/frame_capture.h"
#include "desktop/world_renderer.h"
#include "desktop_window.h"
#include "drive/cut_scene_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/temp_dir.h"

namespace {

using tgtest::DesktopWindow;

struct Shape {
    const char* name;
    glm::ivec2 window;
    glm::vec2 canvas;
};

const Shape kShapes[] = {
    {"4:3", {1024, 768}, {1920, 1440}},
    {"16:9", {1280, 720}, {1920, 1080}},
    {"20:9", {1200, 540}, {2400, 1080}},
    {"21:9", {1260, 540}, {2520, 1080}},
};

// Where a HUD part stands, from the screen's edges: the gaps the 1920x1080 design gives it.
struct Kept {
    const char* path;
    char side;  // l, r, t, b: that edge at `gap`; c: centred across; u: top at `gap`, under the banners
    float gap;
};

const Kept kDriveEdges[] = {
    {"Canvas/AllControls/PauseBtn", 'l', 30.0f},     {"Canvas/AllControls/PauseBtn", 'u', 80.0f},
    {"Canvas/MiniMap", 'r', 30.0f},                  {"Canvas/MiniMap", 't', 30.0f},
    {"Canvas/AllControls/RaceBtn", 'b', 50.0f},      {"Canvas/AllControls/RaceBtn", 'r', 250.0f},
    {"Canvas/AllControls/WheelPanel/SteeringWheel", 'l', 70.0f},
    {"Canvas/Dashboard", 'c', 0.0f},                 {"Canvas/Dashboard", 'b', 30.0f},
};

void expect_canvas(DesktopWindow& w, const Shape& s) {
    glm::vec2 c = w.engine().device().screen.canvas;
    EXPECT_NEAR(c.x, s.canvas.x, 0.5f) << s.name;
    EXPECT_NEAR(c.y, s.canvas.y, 0.5f) << s.name;
}

void expect_kept(DesktopWindow& w, const Kept& k) {
    glm::vec2 c = w.engine().device().screen.canvas;
    tg::Rect r = tg::layout_rect(w.object(k.path));
    std::string at = fmt::format("{} on a {}x{} canvas", k.path, c.x, c.y);
    switch (k.side) {
        case 'l': EXPECT_NEAR(r.min.x, k.gap, 0.5f) << at; break;
        case 'r': EXPECT_NEAR(c.x - r.max.x, k.gap, 0.5f) << at; break;
        case 't': EXPECT_NEAR(r.min.y, k.gap, 0.5f) << at; break;
        case 'b': EXPECT_NEAR(c.y - r.max.y, k.gap, 0.5f) << at; break;
        // Under a banner of 50 window pixels, however many reference pixels that is here: where it
        // would cover the design's place, as far below it as the design had it below 50.
        case 'u': {
            float strip = 50.0f * w.engine().device().screen.reference_per_dip;
            EXPECT_NEAR(r.min.y, k.gap < strip ? k.gap + strip - 50.0f : k.gap, 0.5f) << at;
            EXPECT_GE(r.min.y, strip) << at;
            break;
        }
        default: EXPECT_NEAR(r.center().x, c.x * 0.5f, 0.5f) << at; break;
    }
}

// Every button a player could tap lies wholly on the screen.
void expect_buttons_on_screen(DesktopWindow& w) {
    glm::vec2 c = w.engine().device().screen.canvas;
    int seen = 0;
    for (tg::Button* b : w.engine().find_objects_of_type<tg::Button>()) {
        const tg::GameObject& o = b->game_object();
        if (!o.active_in_hierarchy() || tg::group_alpha(o) <= 0.0f || tg::ui_clip_rect(o)) continue;
        tg::Rect r = tg::layout_rect(o);
        ++seen;
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= c.x + 0.5f && r.max.y <= c.y + 0.5f)
            << o.path() << " (" << r.min.x << "," << r.min.y << ")-(" << r.max.x << "," << r.max.y << ") on a " << c.x
            << "x" << c.y << " canvas";
    }
    EXPECT_GT(seen, 3);
}

class ScreenShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenShapes, TheMenuFillsTheWindowAndAClickOnAButtonsDrawnCentrePressesIt) {
    const Shape& s = GetParam();
    DesktopWindow w("MainMenu", s.window);
    w.frames(3);
    expect_canvas(w, s);
    // The main menu alone on screen.
    for (auto& child : w.object("Canvas").children())
        if (child->name() != "Background" && child->name() != "DailyRewards") child->set_active(false);
    w.object("Canvas/DailyRewards/DailyRewardPanel").set_active(false);
    w.object("Canvas/MainmenuPanel").set_active(true);
    w.frames(2);
    expect_buttons_on_screen(w);
    // The calendar's button, kept to the left edge, where the window drew it.
    tg::Rect button = tg::layout_rect(w.object("Canvas/MainmenuPanel/DailyRewardBtn"));
    EXPECT_NEAR(button.min.x, 430.0f, 0.5f);
    glm::vec2 drawn = w.app().window_point(button.center());
    glm::vec2 win = glm::vec2(w.app().window_size());
    EXPECT_NEAR(drawn.x, button.center().x * win.x / s.canvas.x, 1.0f);
    EXPECT_NEAR(drawn.y, button.center().y * win.y / s.canvas.y, 1.0f);
    w.click(button.center());
    w.frames(3);
    EXPECT_TRUE(w.object("Canvas/DailyRewards/DailyRewardPanel").active_self()) << s.name;
}

TEST_P(ScreenShapes, TheDrivesHudKeepsToTheEdgesAndStaysOnTheScreen) {
    const Shape& s = GetParam();
    DesktopWindow w("GamePlay", s.window);
    w.frames(3);
    // The first level opens with a cutscene that hides the controls: skipped, as a player may.
    for (tg::CutSceneManager* c : w.engine().find_objects_of_type<tg::CutSceneManager>()) c->SkipButtonClick();
    w.frames(3);
    expect_canvas(w, s);
    for (const Kept& k : kDriveEdges) expect_kept(w, k);
    expect_buttons_on_screen(w);
    // The pause button's drawn centre pauses the drive.
    w.click(tg::layout_rect(w.object("Canvas/AllControls/PauseBtn")).center());
    w.frames(3);
    EXPECT_TRUE(w.object("Canvas/PausePanel").active_in_hierarchy()) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Landscape, ScreenShapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::to_string(info.param.window.x) + "x" + std::to_string(info.param.window.y);
});

// A resize lays the screen out again before the next frame is drawn.
TEST(ScreenResize, TheLayoutFollowsEachResize) {
    DesktopWindow w("GamePlay", {1280, 720});
    w.frames(2);
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    for (const Shape& s : {kShapes[2], kShapes[0], kShapes[3], kShapes[1]}) {
        SDL_SetWindowSize(win, s.window.x, s.window.y);
        w.frames(3);
        ASSERT_EQ(w.app().window_size(), s.window) << s.name;
        expect_canvas(w, s);
        expect_kept(w, {"Canvas/MiniMap", 'r', 30.0f});
        expect_kept(w, {"Canvas/Dashboard", 'b', 30.0f});
    }
}

// Held upright, the game waits under a drawn notice; turned back, it plays on.
TEST(ScreenUpright, AWindowTallerThanWideAsksToBeTurnedAndPausesTheGame) {
    DesktopWindow w("MainMenu", {412, 915});
    tgtest::TempDir dir;
    w.frames(3);
    EXPECT_TRUE(w.engine().device().screen.upright);
    EXPECT_TRUE(w.engine().device().paused);
    auto png = dir.path() / "upright.png";
    ASSERT_TRUE(w.app().frame(DesktopWindow::kDt, png));
    tg::Picture pic = tg::read_png(png);
    ASSERT_EQ(pic.width, 412);
    auto at = [&](int x, int y) {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) + static_cast<std::size_t>(x)) * 3;
        return glm::ivec3(pic.rgb[i], pic.rgb[i + 1], pic.rgb[i + 2]);
    };
    EXPECT_EQ(at(5, 5), glm::ivec3(27, 42, 73));                  // navy all over
    EXPECT_EQ(at(206, 915 / 2 - 100), glm::ivec3(242, 169, 0));  // the phone's amber glass
    // Some light text across the middle: the line under the phone.
    int light = 0;
    for (int x = 0; x < 412; ++x)
        for (int y = 915 / 2 - 10; y < 915 / 2 + 60; ++y) light += at(x, y).r > 200 && at(x, y).b > 200;
    EXPECT_GT(light, 200);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 915, 412);
    w.frames(3);
    EXPECT_FALSE(w.engine().device().screen.upright);
    EXPECT_FALSE(w.engine().device().paused);
}

}  // namespace

namespace {

// A lowered resolution still draws the world over the whole window (stretched), not into a
// corner of it; at full resolution it is the picture it always was.
TEST(RenderScale, AHalfResolutionWorldStillFillsTheWindow) {
    DesktopWindow w("WorldGallery", {640, 360});
    tgtest::TempDir dir;
    w.frames(3);
    auto capture = [&](float scale, const char* name) {
        w.app().world_renderer().set_render_scale(scale);
        w.frames(2);
        auto png = dir.path() / name;
        EXPECT_TRUE(w.app().frame(DesktopWindow::kDt, png));
        return tg::read_png(png);
    };
    tg::Picture full = capture(1.0f, "full.png"), half = capture(0.5f, "half.png");
    ASSERT_EQ(half.width, 640);
    std::size_t near = 0, n = 0;
    for (int y = 0; y < 360; y += 4)
        for (int x = 0; x < 640; x += 4, ++n) {
            glm::ivec3 d = glm::abs(full.at(x, y) - half.at(x, y));
            near += d.x + d.y + d.z < 60 ? 1 : 0;
        }
    EXPECT_GT(static_cast<double>(near) / static_cast<double>(n), 0.8);
    tg::Picture again = capture(1.0f, "again.png");
    EXPECT_EQ(again.rgb, full.rgb);
}

}  // namespace
