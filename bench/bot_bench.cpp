// The bot against game time: its whole game headless (the menu and every level) on a fresh
// install, with no traffic and with the most traffic, and one leg of the first level on
// CityPreview. Reported as game seconds per real second (the aim is 500).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bot/autopilot.h"
#include "bot/bot.h"
#include "bot/bot_route.h"
#include "bot_game.h"
#include "kits/vehicle/vehicle_controller.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

// The clock starts at a fixed moment, so the session doesn't depend on the day the benchmark is
// run.
tg::SessionConfig config(const char* first_scene) {
    tg::SessionConfig c;
    c.assets_dir = tg::assets_dir();
    c.clock_start = tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0};
    c.first_scene = first_scene;
    return c;
}

// The steady clock never jumps when the system time is adjusted, so a span can't come out
// negative.
double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Counters are assigned, not summed, so after several iterations the last one's figures remain.
// For example, 600 game seconds in 1.5 real seconds give 400; a zero real time gives 0 instead of
// a division by zero.
void report(benchmark::State& state, double game, double real) {
    state.counters["game_s"] = game;
    state.counters["real_s"] = real;
    state.counters["game_per_real"] = real > 0.0 ? game / real : 0.0;
}

// The argument: frames per second of the fixed frame time (60, the game's default --dt).
void BM_BotWholeGame(benchmark::State& state) {
    double dt = 1.0 / static_cast<double>(state.range(0));
    for (auto _ : state) {
        tg::GameSession session(config("Splash"));
        session.launch();
        tg::Bot bot(session, tg::BotSettings{}, [](const std::string&) {});
        // Timing starts after launch, so real_s leaves out building the session, while the
        // benchmark's own time includes it.
        auto t0 = std::chrono::steady_clock::now();
        // An empty result means the bot is still playing. It is asked once before the first tick
        // and again after each one, and any value ends the loop, with 0 as success.
        std::optional<int> code = bot.watch();
        while (!code) {
            session.tick(dt);
            code = bot.watch();
        }
        double real = seconds_since(t0);
        if (*code != 0) state.SkipWithError("the bot did not deliver every level");
        report(state, session.engine().time().time, real);
    }
}
BENCHMARK(BM_BotWholeGame)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The whole game on a save whose slider the player set: 0 (the traffic switched off, 4096 MB) and
// 20 on 8192 MB (35 cars and 7 pedestrians), on CI's seeds; the driving frames' ticks beside.
void bot_game(benchmark::State& state, const tg::bench::BotGame& game) {
    for (auto _ : state) {
        std::string why;
        tg::bench::BotRun run = tg::bench::play_bot(game, why);
        if (run.code != 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        report(state, run.game_s, run.real_s);
        tg::bench::report_frames(state, run.drive_us);
    }
}
void BM_BotWholeGameNoTraffic(benchmark::State& state) { bot_game(state, tg::bench::kNoTraffic); }
BENCHMARK(BM_BotWholeGameNoTraffic)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
void BM_BotWholeGameMostTraffic(benchmark::State& state) { bot_game(state, tg::bench::kMostTraffic); }
BENCHMARK(BM_BotWholeGameMostTraffic)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_BotCityLeg(benchmark::State& state) {
    for (auto _ : state) {
        tg::GameSession session(config("CityPreview"));
        session.launch();
        // Thirty ticks of 0.02 s give the scene 0.6 s of game time before the leg is timed.
        for (int i = 0; i < 30; ++i) session.tick(0.02);
        tg::VehicleController* truck = tg::VehicleController::player(session.engine());
        tg::GameObject* line = session.engine().find("City/Points/Level1Way1");
        if (!truck || !line) {
            state.SkipWithError("CityPreview has no truck or no first route");
            return;
        }
        tg::Autopilot pilot(tg::route_points(*line), 30.0f);
        tg::Input& in = session.engine().input();
        in.pad_connected = true;
        double start = session.engine().time().time;
        auto t0 = std::chrono::steady_clock::now();
        // The leg ends within 2.5 units of the goal or after 120 game seconds, about 6000 ticks,
        // so a stuck truck can't hang the run. The pad is worked out anew before each tick from
        // where the last one left the truck.
        while (pilot.distance_left(*truck) > 2.5f && session.engine().time().time - start < 120.0) {
            in.pad = pilot.drive(*truck);
            session.tick(0.02);
        }
        // Subtracting the start keeps the warm-up ticks out of the game time.
        report(state, session.engine().time().time - start, seconds_since(t0));
    }
}
BENCHMARK(BM_BotCityLeg)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
