// Processor time per frame of the drive (its first level, a fresh save, the cutscene skipped) at
// 1280x720 at each quality preset, with the two ways of smoothing the world's edges in turns:
// the driver's multisampling and our edge filter, so a busy machine slows both alike. The
// processor time is the whole process's, the rasteriser's threads included: set LP_NUM_THREADS
// to fix their number under Mesa's software renderer. Scene names as arguments measure those
// instead. Run it on a display, or under `xvfb-run -a` where there is none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "session/game_session.h"
#include "session/options.h"
#include "session/session_config.h"
#include "app/windowed_game.h"
#include "desktop/world_renderer.h"
#include "drive/cut_scene_manager.h"

namespace {

constexpr int kWarmUp = 30;
constexpr int kTurns = 20;  // of ten frames each way, the first two of each turn not counted

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

const char* kind_name(tg::EdgeSmoothing k) {
    switch (k) {
        case tg::EdgeSmoothing::Multisample: return "multisampled";
        case tg::EdgeSmoothing::Filter: return "edge filter";
        default: return "hard edges";
    }
}

void measure(const std::string& scene, const std::filesystem::path& data) {
    constexpr double dt = 1.0 / 60.0;
    std::filesystem::remove_all(data);
    tg::Options o;
    o.scene = scene;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    o.frames = 1;  // unthrottled
    tg::SessionConfig config = tg::session_config_from(o);
    tg::GameSession session(config);
    tg::WindowedGame app(session, tg::window_options(o, config));
    std::printf("%s\n", session.log().lines().front().text.c_str());
    app.launch();
    app.frame(dt);
    if (auto* cut = app.engine().find_object_of_type<tg::CutSceneManager>()) cut->SkipButtonClick();
    for (int i = 0; i < kWarmUp; ++i) app.frame(dt);
    tg::WorldRenderer& world = app.window().world_renderer();
    const bool software = world.software_rasteriser();
    const char* names[] = {"Low", "Medium", "High"};
    for (int level = 0; level < 3; ++level) {
        app.engine().set_quality_level(level);
        tg::QualityPreset& preset = app.engine().quality().presets[static_cast<std::size_t>(level)];
        const int samples = preset.antialiasing;
        std::vector<double> cpu[3], wall[3];
        tg::EdgeSmoothing kind[3] = {};
        for (int turn = 0; turn < 3 * kTurns; ++turn) {
            // 0: multisampling as a GPU would, 1: what this driver gets, 2: no smoothing at all
            int side = turn % 3;
            world.set_software_rasteriser(side == 1 ? software : false);
            preset.antialiasing = side == 2 ? 0 : samples;
            for (int i = 0; i < 10; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                double c0 = cpu_ms();
                app.frame(dt);
                if (i < 2) continue;
                cpu[side].push_back(cpu_ms() - c0);
                wall[side].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                kind[side] = app.window().world_stats().smoothing;
            }
        }
        preset.antialiasing = samples;
        std::printf("%-12s %-6s  %-12s cpu %6.2f ms/frame (wall %6.2f)   %-12s cpu %6.2f ms/frame (wall %6.2f)   "
                    "hard edges cpu %6.2f (wall %6.2f)   %s/%s %.2f\n",
                    scene.c_str(), names[level], kind_name(kind[0]), median(cpu[0]), median(wall[0]), kind_name(kind[1]),
                    median(cpu[1]), median(wall[1]), median(cpu[2]), median(wall[2]), kind_name(kind[1]), kind_name(kind[0]),
                    median(cpu[1]) / std::max(median(cpu[0]), 1e-9));
    }
    world.set_software_rasteriser(software);
    app.shutdown();
}

}  // namespace

int main(int argc, char** argv) {
    auto data = std::filesystem::temp_directory_path() / ("truckgame-edge-bench-" + std::to_string(::getpid()));
    int rc = 0;
    try {
        std::vector<std::string> scenes(argv + 1, argv + argc);
        if (scenes.empty()) scenes = {"GamePlay"};
        for (const std::string& s : scenes) measure(s, data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "edge_smoothing_bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(data);
    return rc;
}
