// One frame of the drive without a window and without traffic: physics, the truck, the controllers
// and the city's thousands of static objects, in the city preview and in the drive scene's first
// level (a fresh save: traffic intensity 0; the opening cutscene skipped). The truck stands at
// its start, or drives the first level's way towards the cargo yard with the autopilot's pedals
// and steering (what a player's inputs would do; the autopilot's own share is a few microseconds).
// With the most traffic, the bot plays the first level on its own route and each driving frame's
// tick is timed: mean, median, 90th and 99th percentile in microseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bot/autopilot.h"
#include "drive/cut_scene_manager.h"
#include "drive/gameplay_manager.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "bot_game.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

std::unique_ptr<tg::GameSession> drive_session(const std::string& scene) {
    tg::SessionConfig config;
    config.assets_dir = tg::assets_dir();
    config.clock_start = tg::DateTime{};
    config.first_scene = scene;
    auto session = std::make_unique<tg::GameSession>(config);
    session->launch();
    for (int i = 0; i < 60; ++i) session->tick(kDt);  // the truck settles on its wheels
    return session;
}

// The route points of a level's way, in order, as the level's objects place them.
std::vector<glm::vec3> route(tg::Engine& engine, const std::string& way) {
    std::vector<glm::vec3> out;
    tg::GameObject* g = engine.find("City/Points/" + way);
    if (!g) return out;
    for (std::size_t i = 0; i < g->child_count(); ++i) out.push_back(g->child(i)->world_position());
    return out;
}

void BM_CityPreviewIdle(benchmark::State& state) {
    auto session = drive_session("CityPreview");
    for (auto _ : state) session->tick(kDt);
}
BENCHMARK(BM_CityPreviewIdle)->Unit(benchmark::kMillisecond);

// Twenty seconds of driving along the first level's way from its start.
void drive(benchmark::State& state, tg::GameSession& session) {
    tg::Engine& engine = session.engine();
    tg::VehicleController* truck = tg::VehicleController::player(engine);
    auto points = route(engine, "Level1Way1");
    if (!truck || points.size() < 2) {
        state.SkipWithError("the scene has no truck or no Level1Way1 points");
        return;
    }
    engine.input().pad_connected = true;
    std::size_t next = 1;
    auto pilot = std::make_unique<tg::Autopilot>(engine, *truck, points[next]);
    for (auto _ : state) {
        if (pilot->distance_left(*truck) < 3.0f && next + 1 < points.size())
            pilot = std::make_unique<tg::Autopilot>(engine, *truck, points[++next]);
        engine.input().pad = pilot->drive(*truck);
        session.tick(kDt);
    }
    state.counters["route_points"] = static_cast<double>(next);
}

void BM_CityPreviewDriving(benchmark::State& state) {
    auto session = drive_session("CityPreview");
    drive(state, *session);
}
BENCHMARK(BM_CityPreviewDriving)->Unit(benchmark::kMillisecond)->Iterations(1200);

// The drive scene at its first level; false (and the benchmark skipped) while the scene file is
// still the empty placeholder.
std::unique_ptr<tg::GameSession> level_one(benchmark::State& state, bool started) {
    auto session = drive_session("GamePlay");
    tg::GamePlayManager* manager = tg::GamePlayManager::instance.get();
    if (!manager) {
        state.SkipWithError("GamePlay has no GamePlayManager yet");
        return nullptr;
    }
    // As a player drives it: the opening cutscene skipped.
    if (auto* cut = session->engine().find_object_of_type<tg::CutSceneManager>()) {
        cut->SkipButtonClick();
        session->tick(kDt);
    }
    if (started) {
        manager->StartEngineClick();
        for (int i = 0; i < 60; ++i) session->tick(kDt);
    }
    return session;
}

void BM_GamePlayLevel1Idle(benchmark::State& state) {
    auto session = level_one(state, false);
    if (!session) return;
    for (auto _ : state) session->tick(kDt);
}
BENCHMARK(BM_GamePlayLevel1Idle)->Unit(benchmark::kMillisecond);

void BM_GamePlayLevel1Driving(benchmark::State& state) {
    auto session = level_one(state, true);
    if (session) drive(state, *session);
}
BENCHMARK(BM_GamePlayLevel1Driving)->Unit(benchmark::kMillisecond)->Iterations(1200);

// The first level as the bot plays it with the most traffic (8192 MB, slider 20, CI's seed 7):
// the menu, then the drive from its start to the delivery; only the driving frames are counted.
void BM_BotLevel1MostTrafficFrames(benchmark::State& state) {
    tg::bench::BotGame game = tg::bench::kMostTraffic;
    game.levels = 1;
    for (auto _ : state) {
        std::string why;
        tg::bench::BotRun run = tg::bench::play_bot(game, why);
        if (run.code != 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        tg::bench::report_frames(state, run.drive_us);
    }
}
BENCHMARK(BM_BotLevel1MostTrafficFrames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
