// What a record costs a frame: the city with a truck driving, played plain, while it is recorded
// (every frame written and flushed), and while a record of it is replayed and checked.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "replay/record_reader.h"
#include "replay/recorder.h"
#include "replay/replayer.h"
#include "session/session_config.h"

namespace {

// Three benchmarks drive the same city from one config, one fixed pedal and steering input and one
// frame time, so their times can be set against each other. The recorded run adds a recorder to
// the plain loop. The replayed run first makes a record untimed, loads it, then plays it through a
// new session in each iteration.
constexpr double kDt = 1.0 / 60.0;

tg::SessionConfig city() {
    tg::SessionConfig c;
    c.assets_dir = tg::assets_dir();
    c.clock_start = tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0};
    c.first_scene = "CityPreview";
    return c;
}

// The process id keeps two runs at once apart; within a process the name is shared, so each
// benchmark removes the file when done with it.
std::filesystem::path scratch_file() {
    return std::filesystem::temp_directory_path() / ("truckgame-bench-" + std::to_string(::getpid()) + ".rec");
}

void drive(tg::GameSession& s) {
    s.engine().input().driving.throttle = 1.0f;
    s.engine().input().driving.steer = 0.2f;
}

void BM_CityFramePlain(benchmark::State& state) {
    tg::GameSession session(city());
    session.launch();
    drive(session);
    for (auto _ : state) session.tick(kDt);
}
BENCHMARK(BM_CityFramePlain)->Unit(benchmark::kMicrosecond);

void BM_CityFrameRecorded(benchmark::State& state) {
    std::filesystem::path file = scratch_file();
    {
        tg::GameSession session(city());
        // Made before launch, and declared after the session it refers to, so it is destroyed
        // first.
        tg::SessionRecorder recorder(session, file, "headless", kDt);
        session.launch();
        drive(session);
        for (auto _ : state) session.tick(kDt);
        session.shutdown();
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_CityFrameRecorded)->Unit(benchmark::kMicrosecond);

// Replays 600 recorded frames per iteration; the time shown is per frame.
void BM_CityFrameReplayed(benchmark::State& state) {
    // At 60 frames a second this is 10 seconds of game time.
    constexpr int kFrames = 600;
    std::filesystem::path file = scratch_file();
    {
        tg::GameSession session(city());
        tg::SessionRecorder recorder(session, file, "headless", kDt);
        session.launch();
        drive(session);
        for (int i = 0; i < kFrames; ++i) session.tick(kDt);
        session.shutdown();
    }
    // Read only after the block above has destroyed the recorder; the replays then work from
    // memory.
    tg::Recording rec = tg::read_recording(file);
    std::filesystem::remove(file);
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<tg::GameSession>(tg::replay_config(rec.start, tg::assets_dir(), {}));
        auto replayer = std::make_unique<tg::Replayer>(rec, *session);
        tg::ReplayFront front = tg::headless_front(*session);
        state.ResumeTiming();
        tg::ReplayOutcome out = replayer->play(std::nullopt, front);
        if (out.divergence) state.SkipWithError(out.divergence->c_str());
        state.PauseTiming();
        // The replayer was built on the session, so it goes first, with the timer stopped.
        replayer.reset();
        session.reset();
        state.ResumeTiming();
    }
    // Three iterations count 1800 frames.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CityFrameReplayed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
