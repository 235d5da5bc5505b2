// What the desktop makes of the phone's facilities: touch support as the computer has it, the
// share sheet as the clipboard with a notice, and the quality presets as visibly different pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include "desktop/frame_capture.h"
#include "desktop/world_renderer.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

namespace {

using tgtest::DesktopWindow;

tg::Picture capture(DesktopWindow& w) {
    tgtest::TempDir dir;
    if (!w.app().frame(DesktopWindow::kDt, dir / "frame.png")) throw std::runtime_error("no capture");
    return tg::read_png(dir / "frame.png");
}

// Pixels whose colour differs by more than `tolerance` in any channel.
int differing(const tg::Picture& a, const tg::Picture& b, int tolerance = 8) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

TEST(DeviceFacilities, TouchIsReportedOnlyWhereTheComputerHasATouchScreen) {
    DesktopWindow w("UiGallery");
    ASSERT_EQ(SDL_GetNumTouchDevices(), 0) << "the virtual X server has no touch screen";
    EXPECT_FALSE(w.engine().device().touch_supported) << "so the mouse wheel zooms";
    // A finger arriving is a touch screen after all.
    w.finger(SDL_FINGERDOWN, 5, {960, 540});
    w.frames();
    EXPECT_TRUE(w.engine().device().touch_supported);
}

TEST(DeviceFacilities, ASharedTextGoesToTheClipboardWithANotice) {
    DesktopWindow w("UiGallery");
    tg::Picture plain = capture(w);
    const std::string text = "Deliver on time in City Cargo Truck: https://citycargotruck.example/store";
    w.engine().device().share_text(text);
    tg::Picture noticed = capture(w);
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip), text);
    SDL_free(clip);
    EXPECT_TRUE(w.engine().device().shared_texts.size() == 1);
    // The notice sits near the bottom of the screen and goes after a few seconds.
    int changed = differing(plain, noticed);
    EXPECT_GT(changed, 1280 * 720 / 100) << "a notice is drawn";
    for (int i = 0; i < 200; ++i) w.frames();
    EXPECT_LT(differing(plain, capture(w)), changed / 10) << "and gone after its time";
}

TEST(DeviceFacilities, EachQualityPresetDrawsTheWorldDifferently) {
    DesktopWindow w("WorldGallery");
    std::vector<tg::Picture> pictures;
    for (int level : {0, 1, 2}) {
        w.engine().set_quality_level(level);
        w.frames();
        pictures.push_back(capture(w));
    }
    const char* names[] = {"low", "medium", "high"};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT(differing(pictures[a], pictures[b]), 1280 * 720 / 200) << names[a] << " and " << names[b];
    // The same preset twice draws the same picture: the differences are the presets'.
    w.engine().set_quality_level(0);
    w.frames();
    EXPECT_LT(differing(pictures[0], capture(w)), 50);
}

}  // namespace
