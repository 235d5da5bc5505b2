// One drive frame in the city with the most traffic (a phone of 8192 MB: 15 cars and 7 pedestrians
// from the spawner, and the traffic slider at its top, 20, for the city traffic system) against the
// same frame with no traffic at all. The truck stands at the first level's start; the traffic has
// filled up before the timing starts. Counters: the traffic cars and pedestrians alive.
#include <benchmark/benchmark.h>

#include "app/game_session.h"
#include "app/session_config.h"
#include "kits/traffic/city_traffic_system.h"
#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_quota.h"
#include "kits/traffic/traffic_spawner.h"
#include "platform/save_store.h"

namespace {

// The drive's limits for the most traffic, as the game sets them on such a phone.
struct MostTraffic : tg::TrafficQuota {
    int limits[2] = {15, 7};
    int counts[2] = {0, 0};
    std::vector<std::string> templates[2] = {
        {"TrafficCarSedan", "TrafficCarHatch", "TrafficCarVan", "TrafficCarPickup"}, {"Pedestrian1", "Pedestrian2"}};
    tg::Handle<tg::GameObject> centre;
    static int at(tg::TrafficKind k) { return k == tg::TrafficKind::Vehicle ? 0 : 1; }
    int traffic_limit(tg::TrafficKind k) const override { return limits[at(k)]; }
    int traffic_live(tg::TrafficKind k) const override { return counts[at(k)]; }
    void count_traffic(tg::TrafficKind k, int d) override { counts[at(k)] += d; }
    const std::vector<std::string>& traffic_templates(tg::TrafficKind k) const override { return templates[at(k)]; }
    tg::GameObject* traffic_centre() const override { return centre.get(); }
};

void drive_frame(benchmark::State& state, bool traffic) {
    tg::SessionConfig config;
    config.assets_dir = tg::assets_dir();
    config.clock_start = tg::DateTime{};
    config.first_scene = "CityPreview";
    config.memory_mb = 8192;
    tg::GameSession session(config);
    session.launch();
    tg::Engine& engine = session.engine();
    MostTraffic quota;
    if (traffic) {
        quota.centre = tg::Handle<tg::GameObject>(engine.find("Truck"));
        engine.provide<tg::TrafficQuota>(&quota);
        session.store().set_int("TrafficIntensity", 20);
        engine.find("DrvCam/Pivot/Main Camera")->add_component<tg::TrafficSpawner>();
        engine.create_object("TraficSystem").add_component<tg::CityTrafficSystem>();
    }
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
