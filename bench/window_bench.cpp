// The desktop window's costs at 1280x720: the time from opening the game (its session, the
// window, the launch at the splash) to the first frame shown, as `truckgame` opens it; and the
// drive's first level (a fresh save: no traffic; its cutscene skipped) drawn at each quality
// preset, as processor time of the whole process per frame (the software rasteriser's threads
// included), which a busy machine stretches far less than wall-clock time.
//
// Mesa's software rasteriser spreads a frame over LP_NUM_THREADS threads, one per core unless
// told; this benchmark fixes it at 2 (as on a 2-core machine) unless it is set already, before the
// first GL context is made, and names it in its context line. Sounds go to SDL's dummy audio
// driver unless SDL_AUDIODRIVER says otherwise, so they are synthesized as on a machine with a
// sound card. Run it on a display, or under `xvfb-run -a` where there is none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <time.h>

#include "session/console_session.h"
#include "session/game_session.h"
#include "session/options.h"
#include "session/session_config.h"
#include "app/windowed_game.h"
#include "bot_game.h"
#include "desktop/world_renderer.h"
#include "drive/cut_scene_manager.h"

namespace {

constexpr char kRasteriserThreads[] = "2";

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

tg::Options window_game(const std::filesystem::path& data, const char* scene) {
    tg::Options o;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    if (scene) o.scene = scene;
    return o;
}

// From nothing to the splash's first frame shown, as a player's start opens the window (the
// display followed, not unthrottled); each iteration on a fresh data folder.
void BM_WindowFirstFrame(benchmark::State& state) {
    double session_ms = 0, window_ms = 0, launch_ms = 0, frame_ms = 0, cpu = 0;
    for (auto _ : state) {
        tg::bench::TempFolder data;
        tg::Options o = window_game(data.path(), nullptr);
        auto t0 = std::chrono::steady_clock::now();
        double c0 = cpu_ms();
        std::unique_ptr<tg::GameSession> session = tg::open_console_session(tg::session_config_from(o));
        if (!session) {
            state.SkipWithError("the game's files could not be read");
            return;
        }
        double a = ms_since(t0);
        auto app = std::make_unique<tg::WindowedGame>(*session, tg::window_options(o, session->config()));
        double b = ms_since(t0);
        app->launch();
        double c = ms_since(t0);
        app->frame(1.0 / 60.0);
        double d = ms_since(t0);
        cpu += cpu_ms() - c0;
        state.SetIterationTime(d / 1e3);
        session_ms += a;
        window_ms += b - a;
        launch_ms += c - b;
        frame_ms += d - c;
        // Closing (and the sounds still being made) stays out of the time.
        app.reset();
        session.reset();
    }
    using C = benchmark::Counter;
    state.counters["first_frame_ms"] = C((session_ms + window_ms + launch_ms + frame_ms), C::kAvgIterations);
    // The whole process's processor time to then: the threads making the sounds included.
    state.counters["first_frame_cpu_ms"] = C(cpu, C::kAvgIterations);
    state.counters["session_ms"] = C(session_ms, C::kAvgIterations);
    state.counters["window_ms"] = C(window_ms, C::kAvgIterations);
    state.counters["launch_ms"] = C(launch_ms, C::kAvgIterations);
    state.counters["frame_ms"] = C(frame_ms, C::kAvgIterations);
}
BENCHMARK(BM_WindowFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

struct Spread {
    double mean = 0, p50 = 0, p90 = 0;
};

Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()), v[v.size() / 2], v[v.size() * 9 / 10]};
}

// The argument: the quality preset (0 Low, 1 Medium, 2 High). The truck stands at the first
// level's start behind the follow camera, with the mirrors and the minimap, drawn unthrottled.
void BM_RenderDrivePreset(benchmark::State& state) {
    constexpr int kWarmUp = 30, kFrames = 200;
    constexpr double dt = 1.0 / 60.0;
    int preset = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tg::bench::TempFolder data;
        tg::Options o = window_game(data.path(), "GamePlay");
        o.frames = kWarmUp + kFrames;  // unthrottled: no waiting for the display
        tg::GameSession session(tg::session_config_from(o));
        tg::WindowedGame app(session, tg::window_options(o, session.config()));
        app.launch();
        app.frame(dt);
        if (auto* cut = app.engine().find_object_of_type<tg::CutSceneManager>()) cut->SkipButtonClick();
        app.engine().set_quality_level(preset);
        for (int i = 0; i < kWarmUp; ++i) app.frame(dt);
        if (app.window().world_stats().meshes == 0) {
            state.SkipWithError("the drive scene drew nothing");
            return;
        }
        std::vector<double> cpu, wall;
        for (int i = 0; i < kFrames; ++i) {
            auto t = std::chrono::steady_clock::now();
            double c = cpu_ms();
            app.frame(dt);
            cpu.push_back(cpu_ms() - c);
            wall.push_back(ms_since(t));
        }
        Spread c = spread(cpu), w = spread(wall);
        state.counters["cpu_ms"] = c.mean;
        state.counters["cpu_p50_ms"] = c.p50;
        state.counters["cpu_p90_ms"] = c.p90;
        state.counters["wall_ms"] = w.mean;
        state.counters["wall_p50_ms"] = w.p50;
        state.counters["samples_asked"] = app.engine().quality().current().antialiasing;
        state.counters["meshes"] = app.window().world_stats().meshes;
        app.shutdown();
    }
}
BENCHMARK(BM_RenderDrivePreset)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Read by the driver when the first context is made, so before any window opens.
    setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("LP_NUM_THREADS", std::getenv("LP_NUM_THREADS"));
    benchmark::AddCustomContext("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
