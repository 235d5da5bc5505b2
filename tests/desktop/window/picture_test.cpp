#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop/world_renderer.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace {

glm::ivec3 rgb(glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }

bool close(glm::ivec3 got, glm::ivec3 want, int tolerance) {
    glm::ivec3 d = glm::abs(got - want);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

::testing::AssertionResult near_colour(glm::ivec3 got, glm::ivec3 want, int tolerance = 12) {
    if (close(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << got.x << ", " << got.y << ", " << got.z << ") where ("
                                         << want.x << ", " << want.y << ", " << want.z << ") was expected";
}

// The splash at 1.5 s, as the command line renders it: its bar is half filled, where the scene
// file puts it, and the title is drawn over the stripe.
TEST(Pictures, TheSplashAtOneAndAHalfSecondsShowsAHalfFilledBar) {
    tgtest::TempDir dir;
    auto png = dir / "splash.png";
    ASSERT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--frames", "90", "--screenshot", png.string(), "--window", "1280x720",
                   "--data-dir", (dir / "data").string()}),
              0);
    tg::Picture pic = tg::read_png(png);
    ASSERT_EQ(pic.width, 1280);
    ASSERT_EQ(pic.height, 720);

    // Where and how the scene puts the bar, read from the scene itself.
    tgtest::GameFixture game;
    tg::GameObject* bar = game.engine().find("Canvas/Slider");
    ASSERT_NE(bar, nullptr);
    auto& slider = *bar->get_component<tg::Slider>();
    tg::Rect r = tg::layout_rect(*bar);
    const float scale = 1280.0f / 1920.0f;
    auto pixel = [&](float fraction, float dy = 0.0f) {
        return pic.at(static_cast<int>((r.min.x + r.size().x * fraction) * scale),
                      static_cast<int>((r.center().y + dy) * scale));
    };
    struct Case {
        float along;
        glm::vec4 colour;
    } cases[] = {
        {0.10f, slider.fill_color},       {0.25f, slider.fill_color},       {0.45f, slider.fill_color},
        {0.55f, slider.background_color}, {0.75f, slider.background_color}, {0.90f, slider.background_color},
    };
    for (const Case& c : cases) EXPECT_TRUE(near_colour(pixel(c.along), rgb(c.colour))) << "at " << c.along;
    // Just above the bar is the screen's background, not bar.
    glm::vec4 background = game.engine().find("Canvas/Background")->get_component<tg::Image>()->color;
    EXPECT_TRUE(near_colour(pixel(0.25f, -r.size().y), rgb(background)));

    // The title's letters cover a good part of its box, and not all of it.
    tg::GameObject* title = game.engine().find("Canvas/Title");
    tg::Rect tr = tg::layout_rect(*title);
    glm::ivec3 ink = rgb(title->get_component<tg::Text>()->color);
    int inked = 0, total = 0;
    for (int y = static_cast<int>(tr.min.y * scale); y < static_cast<int>(tr.max.y * scale); y += 2)
        for (int x = static_cast<int>(tr.min.x * scale); x < static_cast<int>(tr.max.x * scale); x += 2, ++total)
            inked += close(pic.at(x, y), ink, 30) ? 1 : 0;
    EXPECT_GT(inked, total / 10);
    EXPECT_LT(inked, total / 2);
}

// Magenta boxes stand in plain view in the world gallery, one on an inactive object and one
// with its renderer disabled; neither may show. The world and its map camera do.
TEST(Pictures, TheWorldGalleryDrawsOnlyActiveEnabledMeshes) {
    tgtest::DesktopWindow w("WorldGallery");
    tgtest::TempDir dir;
    ASSERT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, dir / "world.png"));
    tg::Picture pic = tg::read_png(dir / "world.png");
    ASSERT_EQ(pic.width, 1280);
    int magenta = 0, fog = 0;
    glm::ivec3 fog_colour = rgb(w.engine().active_scene()->environment.fog_color);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            magenta += close(pic.at(x, y), {255, 0, 255}, 60) ? 1 : 0;
            fog += close(pic.at(x, y), fog_colour, 6) ? 1 : 0;
        }
    EXPECT_EQ(magenta, 0);
    EXPECT_GT(fog, pic.width * pic.height / 50) << "the sky should show the fog colour";
    // The map camera's corner of the screen shows the ground from above, unfogged.
    glm::ivec3 grass = pic.at(static_cast<int>(1280 * 0.80), static_cast<int>(720 * (1 - 0.62)));
    EXPECT_FALSE(near_colour(grass, fog_colour, 40));
    EXPECT_GE(w.app().world_stats().cameras, 2);
}

// A square box fills whole pixels up to its edges, corners included: a pixel whose centre lies
// inside it has its full colour, even where the edge falls between pixels. A rounded one still
// cuts its corners. The gallery's button card at 1280x720 spans window pixels 20 to 316.7
// across and 100 to 700 down.
TEST(Pictures, SquareBoxesFillToTheirEdgesAndRoundedOnesCutTheirCorners) {
    tgtest::DesktopWindow w("UiGallery");
    tgtest::TempDir dir;
    auto& card = w.component<tg::Image>("Canvas/Buttons");
    glm::ivec3 ink = rgb(card.color);
    glm::ivec3 background = rgb(w.component<tg::Image>("Canvas/Background").color);
    struct Case {
        float radius;
        glm::ivec2 pixel;
        bool card;
    } cases[] = {
        {32.0f, {21, 101}, false}, {32.0f, {168, 633}, true},
        {0.0f, {20, 100}, true},   {0.0f, {21, 101}, true},   {0.0f, {316, 400}, true},
        {0.0f, {317, 400}, false}, {0.0f, {168, 699}, true},  {0.0f, {168, 700}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " at " << c.pixel.x << ", " << c.pixel.y);
        card.corner_radius = c.radius;
        auto png = dir / "gallery.png";
        ASSERT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, png));
        tg::Picture pic = tg::read_png(png);
        EXPECT_TRUE(near_colour(pic.at(c.pixel.x, c.pixel.y), c.card ? ink : background, 3));
    }
}

}  // namespace
