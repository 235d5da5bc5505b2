#pragma once
// How the world view's edges are smoothed. A GPU multisamples almost for free; a software
// rasteriser pays for every sample (four samples cost it about two and a half plain frames), so
// there an edge filter over the finished picture stands in for the samples.
#include <string>
#include <string_view>

#include "platform/quality.h"

namespace tg {

enum class EdgeSmoothing { None, Multisample, Filter };

// The quality of the edge filter: Fast mixes a pixel on an edge with the averages at two opposite
// corners of it; Full with all four (a symmetric 3x3 tent, which also sees edges of every slope).
enum class FilterQuality { Fast, Full };

struct SmoothingChoice {
    EdgeSmoothing kind = EdgeSmoothing::None;
    int samples = 0;  // multisampling only
    FilterQuality filter = FilterQuality::Fast;
    bool operator==(const SmoothingChoice&) const = default;
};

// True for the renderers that rasterise on the processor (Mesa's llvmpipe and softpipe, and
// SwiftShader, which browsers fall back to), by the driver's renderer name.
bool software_rasteriser(std::string_view renderer_name);

// What a preset's anti-aliasing becomes on this driver: its samples on a GPU; on a software
// rasteriser the edge filter, full from four samples up.
SmoothingChoice choose_smoothing(const QualityPreset& preset, bool software);

// The driver's renderer name (the browser's own, unmasked where it tells it). Needs a current context.
std::string gl_renderer_name();

}  // namespace tg
