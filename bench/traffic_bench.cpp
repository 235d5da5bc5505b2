// One frame of the first level's drive ("GamePlay": the city, the truck at its start, the HUD,
// cameras, mirrors and minimap) with the most traffic (a phone of 8192 MB: 15 cars and 7
// pedestrians from the spawner; the traffic slider at its top, 20 cars of the city system) against
// the same frame with no traffic (intensity 0, spawner off). The traffic has filled up for 30 s
// before the timing starts. Counters: traffic cars and pedestrians alive.
#include <benchmark/benchmark.h>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_spawner.h"
#include "platform/save_store.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

void drive_frame(benchmark::State& state, bool traffic) {
    tg::SessionConfig config;
    config.assets_dir = tg::assets_dir();
    config.clock_start = tg::DateTime{};
    config.memory_mb = 8192;
    tg::GameSession session(config);
    session.launch();
    tg::Engine& engine = session.engine();
    while (engine.active_scene_name() != "MainMenu") session.tick(1.0 / 60.0);
    session.store().set_int("LevelIndex", 0);
    session.store().set_int("TrafficIntensity", traffic ? 20 : 0);
    engine.load_scene_async("GamePlay");
    while (engine.active_scene_name() != "GamePlay") session.tick(1.0 / 60.0);
    if (!traffic)
        for (auto* s : engine.find_objects_of_type<tg::TrafficSpawner>()) s->set_enabled(false);
    for (int i = 0; i < 30 * 60; ++i) session.tick(1.0 / 60.0);
    for (auto _ : state) session.tick(1.0 / 60.0);
    state.counters["cars"] = static_cast<double>(engine.find_with_tag("IaCar").size());
    state.counters["pedestrians"] = static_cast<double>(engine.find_objects_of_type<tg::Pedestrian>().size());
}

void BM_DriveFrameNoTraffic(benchmark::State& state) { drive_frame(state, false); }
void BM_DriveFrameMostTraffic(benchmark::State& state) { drive_frame(state, true); }
BENCHMARK(BM_DriveFrameNoTraffic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriveFrameMostTraffic)->Unit(benchmark::kMicrosecond);

}  // namespace
