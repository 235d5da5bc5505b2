// The cost of physics in a frame of one fixed step (0.02 s): an empty engine for reference, the
// TestTrack yard with its truck driving round (truck, trailer, boxes, trigger), and 40 boxes kept
// awake tumbling on a floor. Compare each with BM_EmptyStepFrame for the ratio, and TestTrack with
// the same yard paused for what its physics alone costs.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/physics.h"
#include "scenes/scene_loader.h"
#include "session/game_session.h"
#include "session/session_config.h"

namespace {

constexpr double kStep = 0.02;

tg::SessionConfig config(const std::string& scene) {
    tg::SessionConfig c;
    c.assets_dir = tg::assets_dir();
    c.clock_start = tg::DateTime{};
    c.first_scene = scene;
    return c;
}

class OneScene : public tg::SceneSource {
public:
    OneScene(tg::ComponentRegistry& r, std::string text) : registry_(r), text_(std::move(text)) {}
    std::unique_ptr<tg::Scene> build_scene(const std::string&) override {
        return tg::load_scene_text(text_, "bench.json", registry_);
    }
    std::unique_ptr<tg::GameObject> build_resource(const std::string&) override { return nullptr; }
    const std::vector<std::string>& build_order() const override { return order_; }

private:
    tg::ComponentRegistry& registry_;
    std::string text_;
    std::vector<std::string> order_{"Bench"};
};

struct BareEngine {
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{}};
    tg::Input input;
    tg::ComponentRegistry registry;
    OneScene scenes;
    tg::Engine engine;
    explicit BareEngine(std::string text)
        : scenes((tg::register_platform_components(registry), registry), std::move(text)),
          engine(tg::EngineServices{store, log, device, clock, input, scenes}) {
        engine.load_scene("Bench");
    }
};

void BM_EmptyStepFrame(benchmark::State& state) {
    BareEngine b(R"({"name":"Bench","objects":[]})");
    for (auto _ : state) b.engine.tick(kStep);
}
BENCHMARK(BM_EmptyStepFrame);

void BM_TestTrackFrame(benchmark::State& state) {
    tg::GameSession session(config("TestTrack"));
    session.launch();
    tg::Input& in = session.engine().input();
    // Round and round at a steady lick: the truck, its trailer and the yard all in play.
    in.driving.throttle = 0.6f;
    in.driving.steer = 0.35f;
    for (int i = 0; i < 200; ++i) session.tick(kStep);
    for (auto _ : state) session.tick(kStep);
    state.counters["bodies"] = static_cast<double>(session.engine().physics().body_count());
}
BENCHMARK(BM_TestTrackFrame);

// The same yard paused (time scale 0: no fixed step): what the frame costs without physics.
void BM_TestTrackFrameWithoutSteps(benchmark::State& state) {
    tg::GameSession session(config("TestTrack"));
    session.launch();
    session.engine().input().driving.throttle = 0.6f;
    for (int i = 0; i < 200; ++i) session.tick(kStep);
    session.engine().set_time_scale(0.0f);
    for (auto _ : state) session.tick(kStep);
}
BENCHMARK(BM_TestTrackFrameWithoutSteps);

void BM_FortyAwakeBodies(benchmark::State& state) {
    std::string boxes;
    for (int i = 0; i < 40; ++i)
        boxes += fmt::format(R"(,{{"name":"B{}","transform":{{"position":[{},{},{}]}},"components":[{{"type":"Rigidbody","mass":50}},{{"type":"BoxCollider","size":[1,1,1]}}]}})",
                             i, (i % 8) * 1.5 - 5.0, 2.0 + (i / 8) * 1.6, (i % 3) * 0.4);
    BareEngine b(R"({"name":"Bench","objects":[{"name":"Floor","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[60,1,60]}]})" +
                 boxes + "]}");
    std::vector<tg::Rigidbody*> bodies = b.engine.find_objects_of_type<tg::Rigidbody>();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 25 == 0) {
            // Keep them tumbling: a kick upwards now and then, so none falls asleep.
            state.PauseTiming();
            for (std::size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->set_velocity({static_cast<float>(i % 5) - 2.0f, 4.0f, static_cast<float>(i % 3) - 1.0f});
            state.ResumeTiming();
        }
        b.engine.tick(kStep);
    }
    state.counters["awake"] = static_cast<double>(b.engine.physics().awake_body_count());
}
BENCHMARK(BM_FortyAwakeBodies);

}  // namespace
