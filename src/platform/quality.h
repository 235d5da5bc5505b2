#pragma once
// The graphics quality presets the settings choose between, and what each one costs: the desktop
// smooths edges, draws as far and fogs the distance as the chosen preset says.
#include <algorithm>
#include <string>
#include <vector>

namespace tg {

// What one quality level draws: edge smoothing, draw distance and fog.
struct QualityPreset {
    std::string name;
    // Samples per pixel of the world view; 0 draws hard edges. A software rasteriser gets the
    // desktop's edge filter instead (the full one from 4 samples).
    int antialiasing = 0;
    float draw_distance = 1000.0f;  // metres; nothing further from a camera is drawn
    float fog_scale = 1.0f;         // the scene's fog distances times this: lower presets see less far
    // Scenes without fog of their own get fog up to the draw distance, so the world fades out
    // instead of ending at an edge.
    bool fog_hides_distance = false;
    // How far a browser may lower the 3D view's pixels (a share of the window's width) to hold 30
    // frames a second; the UI always draws at the full size.
    float min_render_scale = 1.0f;
};

// The quality levels by name and the one in use.
struct QualitySettings {
    std::vector<std::string> names{"Low", "Medium", "High"};
    std::vector<QualityPreset> presets{
        {"Low", 0, 200.0f, 0.6f, true, 0.5f},
        {"Medium", 2, 400.0f, 1.0f, true, 0.6f},
        {"High", 4, 800.0f, 1.4f, false, 0.75f},
    };
    int level = 1;
    const QualityPreset& current() const {
        static const QualityPreset fallback{};
        if (presets.empty()) return fallback;
        int i = level < 0 ? 0 : level >= static_cast<int>(presets.size()) ? static_cast<int>(presets.size()) - 1 : level;
        return presets[static_cast<std::size_t>(i)];
    }
};

// The fog a camera sees under a preset.
struct FogRange {
    bool on = false;
    float start = 0.0f, end = 0.0f;
};
inline FogRange fog_for(const QualityPreset& q, bool scene_fog, float scene_start, float scene_end) {
    if (scene_fog) {
        float end = std::min(scene_end * q.fog_scale, q.draw_distance);
        return {true, std::min(scene_start * q.fog_scale, end), end};
    }
    if (q.fog_hides_distance) return {true, q.draw_distance * 0.5f, q.draw_distance};
    return {};
}

}  // namespace tg
