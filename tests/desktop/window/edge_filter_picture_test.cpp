// The world view's edges as a software rasteriser smooths them: our edge filter instead of
// multisampling, over the 3D view only, never over the UI drawn on top of it.
#include <set>

#include <gtest/gtest.h>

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

TEST(EdgeFilterPicture, TheSoftwareRasteriserGetsTheFilterAndAGpuItsSamples) {
    DesktopWindow w("WorldGallery");
    tg::WorldRenderer& world = w.app().world_renderer();
    ASSERT_TRUE(world.software_rasteriser()) << "the virtual X server draws with Mesa's software rasteriser";
    struct Case {
        int level;
        bool software;
        tg::EdgeSmoothing expected;
    };
    const Case cases[] = {
        {0, true, tg::EdgeSmoothing::None},         {1, true, tg::EdgeSmoothing::Filter},
        {2, true, tg::EdgeSmoothing::Filter},       {0, false, tg::EdgeSmoothing::None},
        {1, false, tg::EdgeSmoothing::Multisample}, {2, false, tg::EdgeSmoothing::Multisample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.software ? " in software" : " as on a GPU"));
        world.set_software_rasteriser(c.software);
        w.engine().set_quality_level(c.level);
        w.frames();
        EXPECT_EQ(static_cast<int>(w.app().world_stats().smoothing), static_cast<int>(c.expected));
    }
}

// The same preset with its smoothing off and on: the edges gain in-between colours, the flat
// faces stay as they are, and the UI's text is not touched.
TEST(EdgeFilterPicture, EdgesAreSmoothedAndTheUiIsNot) {
    DesktopWindow w("WorldGallery");
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        w.engine().set_quality_level(level);
        tg::QualityPreset& preset = w.engine().quality().presets[static_cast<std::size_t>(level)];
        const int samples = preset.antialiasing;
        preset.antialiasing = 0;
        tg::Picture hard = capture(w);
        preset.antialiasing = samples;
        tg::Picture smooth = capture(w);
        ASSERT_EQ(w.app().world_stats().smoothing, tg::EdgeSmoothing::Filter);
        ASSERT_EQ(hard.rgb.size(), smooth.rgb.size());
        auto colours = [](const tg::Picture& p) {
            std::set<int> c;
            for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3) c.insert(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
            return c.size();
        };
        EXPECT_GT(colours(smooth), colours(hard) * 3 / 2) << "steps get in-between colours";
        int changed = 0, text = 0, text_changed = 0;
        for (std::size_t i = 0; i + 2 < hard.rgb.size(); i += 3) {
            const int x = static_cast<int>(i / 3) % hard.width, y = static_cast<int>(i / 3) / hard.width;
            bool differs = hard.rgb[i] != smooth.rgb[i] || hard.rgb[i + 1] != smooth.rgb[i + 1] || hard.rgb[i + 2] != smooth.rgb[i + 2];
            changed += differs ? 1 : 0;
            // The gallery's title is white over the view (its band in the top left corner): the
            // inside of its letters.
            bool title = x < hard.width / 3 && y < hard.height / 7;
            if (title && hard.rgb[i] >= 250 && hard.rgb[i + 1] >= 250 && hard.rgb[i + 2] >= 250) {
                ++text;
                text_changed += differs ? 1 : 0;
            }
        }
        const int pixels = hard.width * hard.height;
        EXPECT_GT(changed, pixels / 200) << "edges are smoothed";
        EXPECT_LT(changed, pixels / 5) << "flat faces are left as they are";
        EXPECT_GT(text, 500) << "the gallery's title is on screen";
        EXPECT_EQ(text_changed, 0) << "the UI is drawn after the filter";
    }
}

}  // namespace
