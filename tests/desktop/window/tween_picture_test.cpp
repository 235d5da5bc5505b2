// The numbered level screen's Play button as the window draws it: at the top of its pulse it
// reaches past its own rectangle, and once killed it keeps to it.
#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop_window.h"
#include "kits/tween.h"
#include "platform/ui.h"

namespace {

TEST(TweenPicture, ThePlayButtonGrowsOutOfItsRectangleAtTheTopOfItsPulse) {
    tgtest::DesktopWindow w("MainMenu");
    for (auto& child : w.object("Canvas").children())
        if (child->name() != "Background") child->set_active(false);
    const std::string play = "Canvas/NumberedLevelPanel/PlayBtn";
    w.object("Canvas/NumberedLevelPanel").set_active(true);
    auto& pulse = w.component<tg::Tween>(play);
    tg::Rect r = tg::layout_rect(w.object(play));
    glm::vec4 green = w.component<tg::Image>(play).color;
    const float scale = 1280.0f / 1920.0f;
    // Just left of the button, half-way down: inside the grown drawing, outside the rectangle.
    glm::ivec2 probe{static_cast<int>((r.min.x - 8.0f) * scale), static_cast<int>(r.center().y * scale)};
    auto is_green = [&](const tg::Picture& pic) {
        glm::ivec3 c = pic.at(probe.x, probe.y);
        glm::ivec3 g = glm::ivec3(glm::round(glm::vec3(green) * 255.0f));
        glm::ivec3 d = glm::abs(c - g);
        return d.x <= 16 && d.y <= 16 && d.z <= 16;
    };
    tgtest::TempDir dir;
    // At rest.
    pulse.kill();
    ASSERT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, dir / "rest.png"));
    EXPECT_FALSE(is_green(tg::read_png(dir / "rest.png")));
    // The top of the pulse: one duration after a start from rest.
    pulse.play();
    int frames = static_cast<int>(pulse.duration / tgtest::DesktopWindow::kDt + 0.5f);
    w.frames(frames - 1);
    ASSERT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, dir / "top.png"));
    ASSERT_NEAR(pulse.scale(), pulse.scale_to, 0.002f);
    EXPECT_TRUE(is_green(tg::read_png(dir / "top.png")));
    // Killed, it keeps to its rectangle again.
    pulse.kill();
    ASSERT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, dir / "killed.png"));
    EXPECT_FALSE(is_green(tg::read_png(dir / "killed.png")));
}

}  // namespace
