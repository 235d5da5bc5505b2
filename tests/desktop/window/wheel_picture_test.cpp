// The drive's steering wheel as the window draws it: dragged a quarter turn clockwise, its red
// top mark and its spoke are drawn turned with it, and let go it comes back upright.
#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop_window.h"
#include "kits/vehicle/steering_input.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "state/keys.h"

namespace {

using tgtest::DesktopWindow;

TEST(WheelPicture, TheWheelIsDrawnTurnedAsItIsDraggedAndUprightWhenLetGo) {
    // From the splash, which starts the advert gateway the drive uses (no need to draw that), to
    // the second level: the first opens with its cutscene over the controls.
    DesktopWindow w("Splash");
    while (w.engine().time().time < 3.5) w.session().tick(DesktopWindow::kDt);
    w.session().store().set_int(tg::keys::LevelIndex, 1);
    w.engine().load_scene("GamePlay");
    w.frames(5);
    const std::string wheel = "Canvas/AllControls/WheelPanel/SteeringWheel";
    tg::Rect top_mark = tg::layout_rect(w.object(wheel + "/Top"));
    tg::Rect spoke = tg::layout_rect(w.object(wheel + "/Spoke"));
    glm::vec2 c = w.centre_of(wheel);
    glm::vec2 mark = top_mark.center() - c;  // straight up from the centre, when upright
    ASSERT_LT(mark.y, -100.0f);
    ASSERT_NEAR(mark.x, 0.0f, 1.0f);
    glm::vec4 red = w.component<tg::Image>(wheel + "/Top").color;
    const float scale = 1280.0f / 1920.0f;
    auto pixel = [&](const tg::Picture& pic, glm::vec2 reference) {
        return pic.at(static_cast<int>(reference.x * scale), static_cast<int>(reference.y * scale));
    };
    auto near = [](glm::ivec3 got, glm::vec4 want, int tolerance) {
        glm::ivec3 d = glm::abs(got - glm::ivec3(glm::round(glm::vec3(want) * 255.0f)));
        return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
    };
    // Clockwise a quarter: the top mark goes to the right of the centre, the spoke stands upright.
    glm::vec2 mark_turned = c + glm::vec2(-mark.y, mark.x);
    glm::vec2 spoke_end = c + glm::vec2(0.0f, spoke.size().x * 0.4f);  // below the centre, once upright
    tgtest::TempDir dir;

    ASSERT_TRUE(w.app().frame(DesktopWindow::kDt, dir / "upright.png"));
    tg::Picture upright = tg::read_png(dir / "upright.png");
    EXPECT_TRUE(near(pixel(upright, c + mark), red, 8));
    EXPECT_FALSE(near(pixel(upright, mark_turned), red, 60));

    w.mouse_down(c + glm::vec2(120, 0));
    w.frames(2);
    w.mouse_move(c + glm::vec2(85, 85));
    w.frames(1);
    w.mouse_move(c + glm::vec2(0, 120));
    w.frames(2);
    ASSERT_NEAR(w.component<tg::SteeringWheel>(wheel).angle, 90.0f, 1.0f);
    ASSERT_TRUE(w.app().frame(DesktopWindow::kDt, dir / "turned.png"));
    tg::Picture turned = tg::read_png(dir / "turned.png");
    EXPECT_TRUE(near(pixel(turned, mark_turned), red, 8)) << "the top mark turned to the right";
    EXPECT_FALSE(near(pixel(turned, c + mark), red, 60)) << "and left the top";
    glm::ivec3 spoke_now = pixel(turned, spoke_end), spoke_before = pixel(upright, spoke_end);
    EXPECT_GT(spoke_now.x + spoke_now.y + spoke_now.z, spoke_before.x + spoke_before.y + spoke_before.z + 150)
        << "the light spoke now runs down through the centre";

    w.mouse_up(c + glm::vec2(0, 120));
    w.frames(30);  // it springs back at 360 degrees a second
    ASSERT_FLOAT_EQ(w.component<tg::SteeringWheel>(wheel).angle, 0.0f);
    ASSERT_TRUE(w.app().frame(DesktopWindow::kDt, dir / "back.png"));
    tg::Picture back = tg::read_png(dir / "back.png");
    EXPECT_TRUE(near(pixel(back, c + mark), red, 8)) << "upright again";
}

}  // namespace
