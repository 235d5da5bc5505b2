// Milliseconds per frame of the desktop renderer at 1280x720: an empty scene (the cost of a frame
// with nothing to draw), the splash, and the developer scenes: the world gallery (about 500
// primitives, fog, transparency, a line, a map camera), the UI gallery, and the TestTrack yard
// as a driver sees it (follow camera, two mirrors, the minimap), the city at the first start,
// and the drive scene at its first level (a fresh save: no traffic; its cutscene skipped). Each
// frame is a whole desktop frame (events, engine, drawing, showing). Scenes with meshes are then
// drawn in turns with static batching off and on, and with the preset's edge smoothing off and
// on, so a busy machine slows both sides of each comparison alike. Scene names as arguments
// measure only those. Run it on a display, or under `xvfb-run -a` where there is none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "app/windowed_game.h"
#include "desktop/world_renderer.h"
#include "drive/cut_scene_manager.h"
#include "session/game_session.h"
#include "session/options.h"
#include "session/session_config.h"

namespace {

constexpr int kWarmUp = 30;
constexpr int kFrames = 300;

struct Scene {
    const char* name;
    // The splash moves on after 3 s of game time; its frames run on a shorter step so that all of
    // them show the splash.
    double dt;
    bool drive = false;  // skipped while the scene file is still an empty placeholder
};

struct Spread {
    double p10 = 0, median = 0, p90 = 0;
};

Spread spread(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 10], ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

struct Result {
    Spread all;
    // Processor time of the whole process (the rasteriser's threads included) per frame: the
    // work a frame costs, which a busy machine stretches far less than the wall-clock time.
    Spread cpu;
    int meshes = 0, batched = 0;
    // Frames drawn in turns of ten with one setting and the other, so a busy machine slows both
    // alike: static batching off against on, and the preset's edge smoothing off against on.
    Spread unbatched, batched_frames, smooth, hard;
    int samples = 0;
};

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double timed_frame(tg::WindowedGame& app, double dt, double* cpu = nullptr) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpu_ms();
    app.frame(dt);
    if (cpu) *cpu = cpu_ms() - c0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Turns of ten frames with `set(false)` and `set(true)`; the first two of each turn settle it.
template <class Set>
std::pair<Spread, Spread> in_turns(tg::WindowedGame& app, double dt, Set set) {
    std::vector<double> off, on;
    for (int turn = 0; turn < kFrames / 10; ++turn) {
        bool state = turn % 2 == 1;
        set(state);
        for (int i = 0; i < 10; ++i) {
            double t = timed_frame(app, dt);
            if (i >= 2) (state ? on : off).push_back(t);
        }
    }
    return {spread(off), spread(on)};
}

Result measure(const Scene& scene, const std::filesystem::path& data) {
    tg::Options o;
    o.scene = scene.name;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    o.frames = kFrames;  // unthrottled: no waiting for the display
    tg::SessionConfig config = tg::session_config_from(o);
    tg::GameSession session(config);
    tg::WindowedGame app(session, tg::window_options(o, config));
    std::printf("%s\n", session.log().lines().front().text.c_str());
    app.launch();
    app.frame(scene.dt);
    // The drive is timed as a player drives it: the first level's opening cutscene skipped.
    if (auto* cut = app.engine().find_object_of_type<tg::CutSceneManager>()) cut->SkipButtonClick();
    for (int i = 0; i < kWarmUp; ++i) app.frame(scene.dt);
    std::vector<double> ms, cpu;
    for (int i = 0; i < kFrames; ++i) {
        double c = 0.0;
        ms.push_back(timed_frame(app, scene.dt, &c));
        cpu.push_back(c);
    }
    Result r;
    r.all = spread(ms);
    r.cpu = spread(cpu);
    r.meshes = app.window().world_stats().meshes;
    r.batched = app.window().world_stats().batched;
    if (r.meshes > 0) {
        tg::WorldRenderer& world = app.window().world_renderer();
        std::tie(r.unbatched, r.batched_frames) = in_turns(app, scene.dt, [&world](bool on) { world.set_static_batching(on); });
        world.set_static_batching(true);
        tg::QualitySettings& q = app.engine().quality();
        tg::QualityPreset& preset = q.presets[static_cast<std::size_t>(std::clamp(q.level, 0, static_cast<int>(q.presets.size()) - 1))];
        r.samples = preset.antialiasing;
        std::tie(r.hard, r.smooth) = in_turns(app, scene.dt, [&preset, &r](bool on) { preset.antialiasing = on ? r.samples : 0; });
        preset.antialiasing = r.samples;
    }
    if (app.engine().active_scene_name() != scene.name)
        throw std::runtime_error(std::string("the scene moved on from ") + scene.name + " while it was measured");
    app.shutdown();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    auto data = std::filesystem::temp_directory_path() / ("truckgame-render-bench-" + std::to_string(::getpid()));
    int rc = 0;
    try {
        const Scene scenes[] = {
            {"GameOver", 1.0 / 120.0}, {"Splash", 1.0 / 120.0}, {"WorldGallery", 1.0 / 60.0}, {"UiGallery", 1.0 / 60.0}, {"TestTrack", 1.0 / 60.0}, {"CityPreview", 1.0 / 60.0},
            {"GamePlay", 1.0 / 60.0, true}};
        // Scene names on the command line measure only those, after the empty frame.
        std::vector<Scene> chosen;
        for (const Scene& s : scenes)
            if (argc <= 1 || &s == &scenes[0] || std::find_if(argv + 1, argv + argc, [&s](const char* a) {
                                                     return std::string(a) == s.name;
                                                 }) != argv + argc)
                chosen.push_back(s);
        double empty = 0.0;
        for (const Scene& s : chosen) {
            Result r = measure(s, data);
            if (s.drive && r.meshes == 0) {
                std::printf("%-13s nothing to draw yet: skipped\n", s.name);
                continue;
            }
            if (empty == 0.0) empty = r.all.median;
            std::printf("%-13s 1280x720  %4d meshes (%4d batched)  median %6.2f ms/frame  p10 %6.2f  p90 %6.2f ms  (%d frames)  %5.2fx empty  cpu median %6.2f ms\n",
                        s.name, r.meshes, r.batched, r.all.median, r.all.p10, r.all.p90, kFrames, r.all.median / empty,
                        r.cpu.median);
            if (r.meshes > 0) {
                std::printf("    in turns: unbatched median %6.2f (p10 %6.2f)  batched %6.2f (p10 %6.2f) ms\n",
                            r.unbatched.median, r.unbatched.p10, r.batched_frames.median, r.batched_frames.p10);
                std::printf("    in turns: %d-sample smoothing median %6.2f (p10 %6.2f)  none %6.2f (p10 %6.2f) ms\n",
                            r.samples, r.smooth.median, r.smooth.p10, r.hard.median, r.hard.p10);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_bench: %s\n", e.what());
        rc = 1;
    }
    std::filesystem::remove_all(data);
    return rc;
}
