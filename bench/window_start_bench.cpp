// How soon a window shows the game: milliseconds from opening the window to the end of its first
// frame (the splash drawn and shown), and until every sound of the game is made and can play;
// beside the wall-clock time, the processor time the whole process and the main thread spent
// until the first frame (a busy machine stretches the wall-clock time, far less these).
// Each run is a fresh window on a fresh data folder, as a first start is. Run it on a display,
// or under `xvfb-run -a` where there is none; the audio device may be SDL's dummy one.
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

namespace {

constexpr int kRuns = 9;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Start {
    double first_frame_ms = 0, sounds_ms = 0, process_cpu_ms = 0, main_cpu_ms = 0;
};

double cpu_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

Start one_start(const std::filesystem::path& data) {
    using clock = std::chrono::steady_clock;
    std::filesystem::remove_all(data);
    tg::Options o;
    o.data_dir = data;
    o.window_width = 1280;
    o.window_height = 720;
    o.frames = 1;  // unthrottled
    tg::SessionConfig config = tg::session_config_from(o);
    double p0 = cpu_ms(CLOCK_PROCESS_CPUTIME_ID), m0 = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    auto t0 = clock::now();
    tg::GameSession session(config);
    tg::WindowedGame app(session, tg::window_options(o, config));
    app.launch();
    app.frame(1.0 / 60.0);
    auto ms = [&t0] { return std::chrono::duration<double, std::milli>(clock::now() - t0).count(); };
    Start s;
    s.first_frame_ms = ms();
    s.process_cpu_ms = cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - p0;
    s.main_cpu_ms = cpu_ms(CLOCK_THREAD_CPUTIME_ID) - m0;
    // The splash shows for 3 s of game time; the sounds must be ready long before its end.
    for (int i = 0; i < 600 && !app.window().sounds_made(); ++i) app.frame(1.0 / 600.0);
    s.sounds_ms = app.window().sounds_made() ? ms() : -1.0;
    app.shutdown();
    return s;
}

}  // namespace

int main() {
    auto data = std::filesystem::temp_directory_path() / ("truckgame-start-bench-" + std::to_string(::getpid()));
    std::vector<double> first, sounds, process, main_thread;
    try {
        one_start(data);  // the first run fills the disk cache and the driver's shader cache
        for (int i = 0; i < kRuns; ++i) {
            Start s = one_start(data);
            first.push_back(s.first_frame_ms);
            sounds.push_back(s.sounds_ms);
            process.push_back(s.process_cpu_ms);
            main_thread.push_back(s.main_cpu_ms);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_start_bench: %s\n", e.what());
        std::filesystem::remove_all(data);
        return 1;
    }
    std::filesystem::remove_all(data);
    std::printf("window 1280x720, %d starts: first frame median %6.1f ms (min %6.1f, max %6.1f); processor time until "
                "then %6.1f ms, of the main thread %6.1f ms; every sound made %6.1f ms\n",
                kRuns, median(first), *std::min_element(first.begin(), first.end()),
                *std::max_element(first.begin(), first.end()), median(process), median(main_thread), median(sounds));
    return 0;
}
