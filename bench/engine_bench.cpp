// The cost of one frame of the engine with nothing to do, with the splash running, with the whole
// menu scene (every panel loaded, the profile and calendar open), and with many objects whose
// components have no per-frame work (renderers, widgets), as roots and as chains.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "scenes/game_components.h"
#include "session/game_session.h"
#include "session/session_config.h"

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

// A component with no hooks, as a mesh renderer or a label is.
class Idle : public tg::Component {
    TG_COMPONENT(Idle)
public:
    template <class V>
    void describe(V&) {}
};

class Counting : public tg::Component {
    TG_COMPONENT(Counting)
public:
    std::uint64_t frames = 0;
    void update() override { ++frames; }
    template <class V>
    void describe(V&) {}
};

// Arguments: object count, chain depth (1: every object a root), one updating component in every
// n-th object (0: none). One component per object. The per-object counter is the whole frame
// divided by the count; compare against BM_EmptyFrame for the part the objects add.
void BM_ManyObjects(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const auto depth = static_cast<int>(state.range(1));
    const auto every = static_cast<int>(state.range(2));
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{}};
    tg::Input input;
    EmptyScenes scenes;
    tg::Engine engine(tg::EngineServices{store, log, device, clock, input, scenes});
    engine.load_scene("Empty");
    tg::GameObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % depth == 0) parent = nullptr;
        tg::GameObject& o = engine.create_object("O", parent);
        if (every > 0 && i % every == 0) o.add_component<Counting>();
        else o.add_component<Idle>();
        parent = &o;
    }
    engine.tick(1.0 / 60.0);  // starts
    for (auto _ : state) engine.tick(1.0 / 60.0);
    state.counters["per_object"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyObjects)
    ->ArgNames({"objects", "depth", "updating_every"})
    ->ArgsProduct({{100, 1000, 10000}, {1, 8}, {0, 10}});

}  // namespace
