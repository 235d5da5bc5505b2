// The list gallery in a real window: the mouse drags its list and the wheel over it scrolls it,
// what lies outside the box is not drawn, and a row is tapped only where it shows.
#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"
#include "scenes/gallery_components.h"
#include "support/temp_dir.h"

namespace {

using tgtest::DesktopWindow;

void hover(DesktopWindow& w, glm::vec2 reference) {
    glm::vec2 p = w.app().window_point(reference);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(p.x);
    e.motion.y = static_cast<Sint32>(p.y);
    SDL_PushEvent(&e);
}

void wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    SDL_PushEvent(&e);
}

tg::Picture capture(DesktopWindow& w, const char* name) {
    tgtest::TempDir dir;
    if (!w.app().frame(DesktopWindow::kDt, dir / name)) throw std::runtime_error("no capture");
    return tg::read_png(dir / name);
}

// The colour at a reference point of a 1280x720 capture.
glm::ivec3 at(const tg::Picture& pic, glm::vec2 reference) {
    return pic.at(static_cast<int>(reference.x * 1280.0f / 1920.0f), static_cast<int>(reference.y * 720.0f / 1080.0f));
}

TEST(ListGallery, TheMouseDragsTheListAndTheWheelScrollsIt) {
    DesktopWindow w("ListGallery");
    auto& view = w.component<tg::ScrollView>("Canvas/View");
    ASSERT_FLOAT_EQ(view.max_scroll().y, 1620.0f - 640.0f);
    glm::vec2 c = w.centre_of("Canvas/View");

    w.mouse_down(c + glm::vec2(0, 200));
    w.frames();
    for (int i = 1; i <= 5; ++i) {
        w.mouse_move(c + glm::vec2(0, 200 - 60 * i));
        w.frames();
    }
    w.mouse_up(c + glm::vec2(0, -100));
    w.frames();
    EXPECT_NEAR(view.scroll().y, 300.0f, 2.0f) << "the list follows the mouse";
    EXPECT_EQ(w.component<tg::GalleryCounter>("Gallery").count, 0) << "a drag is not a tap";

    hover(w, c);
    wheel(-2);
    w.frames();
    EXPECT_NEAR(view.scroll().y, 300.0f + 2 * view.wheel_step, 2.0f);
    EXPECT_FLOAT_EQ(w.engine().input().axis("Mouse ScrollWheel"), 0.0f);
    wheel(-100);
    w.frames();
    EXPECT_FLOAT_EQ(view.scroll().y, view.max_scroll().y) << "it stops at the last row";

    hover(w, {200, 900});  // beside the list the wheel is the axis again
    wheel(1);
    w.frames();
    EXPECT_FLOAT_EQ(w.engine().input().axis("Mouse ScrollWheel"), 0.1f);
}

TEST(ListGallery, OnlyTheRowsInsideTheBoxAreDrawnAndTapped) {
    DesktopWindow w("ListGallery");
    tg::Rect box = tg::layout_rect(w.object("Canvas/View"));
    glm::vec2 below{box.center().x, box.max.y + 60.0f};  // Row 5 lies here before any scroll
    ASSERT_TRUE(tg::layout_rect(w.object("Canvas/View/List/Row5")).contains(below));
    auto rgb = [](glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); };
    auto distance = [](glm::ivec3 a, glm::ivec3 b) { return glm::length(glm::vec3(a - b)); };
    glm::ivec3 page = rgb(w.component<tg::Image>("Canvas/Background").color);
    glm::ivec3 row_colour = rgb(w.component<tg::Image>("Canvas/View/List/Row5").color);
    tg::Picture before = capture(w, "before.png");
    EXPECT_LT(distance(at(before, below), page), 6.0f) << "a row below the box is not drawn";

    // A click where Row 5 lies outside the box lands on the background.
    w.click(below);
    EXPECT_EQ(w.component<tg::GalleryCounter>("Gallery").count, 0);

    // Scrolled into the box, Row 5 shows and takes the click.
    w.component<tg::ScrollView>("Canvas/View").scroll_to({0.0f, 400.0f});
    glm::vec2 row = w.centre_of("Canvas/View/List/Row5");
    ASSERT_TRUE(box.contains(row));
    tg::Picture after = capture(w, "after.png");
    EXPECT_LT(distance(at(after, row + glm::vec2(300, 40)), row_colour), 20.0f);
    w.click(row);
    EXPECT_EQ(w.component<tg::GalleryCounter>("Gallery").count, 1);
}

}  // namespace
