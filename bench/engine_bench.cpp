// The cost of one frame of the engine with nothing to do, with the splash running, and with the
// whole menu scene (every panel loaded, the profile and calendar open).
#include <benchmark/benchmark.h>

#include "app/game_session.h"
#include "app/session_config.h"
#include "scenes/game_components.h"

namespace {

class EmptyScenes : public tg::SceneSource {
public:
    std::unique_ptr<tg::Scene> build_scene(const std::string& name) override {
        return std::make_unique<tg::Scene>(name);
    }
    std::unique_ptr<tg::GameObject> build_resource(const std::string&) override { return nullptr; }
    const std::vector<std::string>& build_order() const override { return order_; }

private:
    std::vector<std::string> order_{"Empty"};
};

void BM_EmptyFrame(benchmark::State& state) {
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{}};
    tg::Input input;
    EmptyScenes scenes;
    tg::Engine engine(tg::EngineServices{store, log, device, clock, input, scenes});
    engine.load_scene("Empty");
    for (auto _ : state) engine.tick(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame);

void BM_SplashFrame(benchmark::State& state) {
    tg::SessionConfig config;
    config.assets_dir = tg::assets_dir();
    config.clock_start = tg::DateTime{};
    tg::GameSession session(config);
    session.launch();
    for (auto _ : state) {
        // Stay on the splash: restart it before its load would leave.
        if (session.engine().time().time > 2.5) {
            state.PauseTiming();
            session.launch();
            state.ResumeTiming();
        }
        session.tick(1.0 / 60.0);
    }
}
BENCHMARK(BM_SplashFrame);

void BM_MenuFrame(benchmark::State& state) {
    tg::SessionConfig config;
    config.assets_dir = tg::assets_dir();
    config.clock_start = tg::DateTime{};
    tg::GameSession session(config);
    session.launch();
    while (session.engine().active_scene_name() != "MainMenu") session.tick(1.0 / 60.0);
    for (auto _ : state) session.tick(1.0 / 60.0);
}
BENCHMARK(BM_MenuFrame);

}  // namespace
