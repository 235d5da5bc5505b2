// Which way the world's edges are smoothed: multisampling on a GPU, our edge filter where the
// driver rasterises on the processor, and the presets' own differences on both.
#include <string>

#include <gtest/gtest.h>

#include "desktop/edge_smoothing.h"
#include "platform/quality.h"

namespace {

using tg::EdgeSmoothing;
using tg::FilterQuality;

TEST(EdgeSmoothing, SoftwareRasterisersAreKnownByTheirRendererName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"SwiftShader Device (Subzero)", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"Google SwiftShader", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"ANGLE (Apple, ANGLE Metal Renderer: Apple M1, Unspecified Version)", false},
        {"Adreno (TM) 640", false},
        {"Mali-G78", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::software_rasteriser(c.renderer), c.software) << c.renderer;
}

// The shipped presets: a GPU keeps the samples it is asked for, a software rasteriser gets the
// edge filter, Medium's fast one and High's full one, and Low stays hard-edged on both.
TEST(EdgeSmoothing, EachPresetChoosesItsSmoothingByDriver) {
    struct Case {
        const char* preset;
        bool software;
        tg::SmoothingChoice expected;
    };
    const Case cases[] = {
        {"Low", false, {EdgeSmoothing::None, 0, FilterQuality::Fast}},
        {"Low", true, {EdgeSmoothing::None, 0, FilterQuality::Fast}},
        {"Medium", false, {EdgeSmoothing::Multisample, 2, FilterQuality::Fast}},
        {"Medium", true, {EdgeSmoothing::Filter, 0, FilterQuality::Fast}},
        {"High", false, {EdgeSmoothing::Multisample, 4, FilterQuality::Fast}},
        {"High", true, {EdgeSmoothing::Filter, 0, FilterQuality::Full}},
    };
    tg::QualitySettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.software ? " in software" : " on a GPU"));
        const tg::QualityPreset* preset = nullptr;
        for (const auto& p : settings.presets)
            if (p.name == c.preset) preset = &p;
        ASSERT_NE(preset, nullptr);
        tg::SmoothingChoice got = tg::choose_smoothing(*preset, c.software);
        EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.expected.kind));
        EXPECT_EQ(got.samples, c.expected.samples);
        if (got.kind == EdgeSmoothing::Filter) {
            EXPECT_EQ(static_cast<int>(got.filter), static_cast<int>(c.expected.filter));
        }
    }
}

// Neighbouring presets never draw the same: on a software rasteriser, where their samples no
// longer tell them apart, each still differs from the next in what it draws or how it smooths.
TEST(EdgeSmoothing, NeighbouringPresetsDifferBeyondTheirSamples) {
    tg::QualitySettings settings;
    ASSERT_EQ(settings.presets.size(), 3u);
    for (std::size_t i = 0; i + 1 < settings.presets.size(); ++i) {
        const tg::QualityPreset& a = settings.presets[i];
        const tg::QualityPreset& b = settings.presets[i + 1];
        SCOPED_TRACE(a.name + " and " + b.name);
        EXPECT_LT(a.draw_distance, b.draw_distance);
        EXPECT_LT(a.fog_scale, b.fog_scale);
        EXPECT_FALSE(tg::choose_smoothing(a, true) == tg::choose_smoothing(b, true));
    }
}

// Anything asking for samples gets smoothed; the filter's quality follows the samples asked.
TEST(EdgeSmoothing, SamplesAskedMapOntoTheFilter) {
    struct Case {
        int samples;
        EdgeSmoothing software;
        FilterQuality filter;
    };
    const Case cases[] = {
        {-1, EdgeSmoothing::None, FilterQuality::Fast}, {0, EdgeSmoothing::None, FilterQuality::Fast},
        {1, EdgeSmoothing::Filter, FilterQuality::Fast}, {2, EdgeSmoothing::Filter, FilterQuality::Fast},
        {3, EdgeSmoothing::Filter, FilterQuality::Fast}, {4, EdgeSmoothing::Filter, FilterQuality::Full},
        {8, EdgeSmoothing::Filter, FilterQuality::Full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        tg::QualityPreset p;
        p.antialiasing = c.samples;
        tg::SmoothingChoice soft = tg::choose_smoothing(p, true);
        EXPECT_EQ(static_cast<int>(soft.kind), static_cast<int>(c.software));
        if (soft.kind == EdgeSmoothing::Filter) {
            EXPECT_EQ(static_cast<int>(soft.filter), static_cast<int>(c.filter));
        }
        tg::SmoothingChoice gpu = tg::choose_smoothing(p, false);
        EXPECT_EQ(static_cast<int>(gpu.kind),
                  static_cast<int>(c.samples > 0 ? EdgeSmoothing::Multisample : EdgeSmoothing::None));
        if (c.samples > 0) {
            EXPECT_EQ(gpu.samples, c.samples);
        }
    }
}

}  // namespace
