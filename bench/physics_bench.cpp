// The cost of physics in a frame of one fixed step (0.02 s): an empty engine for reference, the
// TestTrack yard with its truck driving round (truck, trailer, boxes, trigger), 40 boxes kept
// awake tumbling on a floor, and a city of 4,000 still boxes with 40 cars in it, standing or with
// a car coming and going each frame as traffic does. Compare each with BM_EmptyStepFrame for the
// ratio, and TestTrack with the same yard paused for what its physics alone costs.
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

// 4,000 still boxes in 200 blocks, the ground, and 40 kinematic cars of two boxes on a street.
std::string city_with_cars() {
    std::string blocks;
    for (int b = 0; b < 200; ++b) {
        std::string boxes;
        for (int i = 0; i < 20; ++i)
            boxes += fmt::format(R"({}{{"name":"H{}","transform":{{"position":[{},1,{}]}},"components":[{{"type":"BoxCollider","size":[3,2,3]}}]}})",
                                 i ? "," : "", i, (i % 5) * 4.0, (i / 5) * 4.0);
        blocks += fmt::format(R"(,{{"name":"Block{}","transform":{{"position":[{},0,{}]}},"children":[{}]}})", b,
                              (b % 20) * 25.0 - 250.0, (b / 20) * 25.0 + 10.0, boxes);
    }
    std::string cars;
    for (int i = 0; i < 40; ++i)
        cars += fmt::format(R"(,{{"name":"Car{}","transform":{{"position":[{},0.6,-5]}},"components":[{{"type":"Rigidbody","mass":1200,"isKinematic":true}},{{"type":"BoxCollider","size":[1.8,1,4]}}],"children":[{{"name":"Cab","transform":{{"position":[0,0.9,0]}},"components":[{{"type":"BoxCollider","size":[1.6,0.8,2]}}]}}]}})",
                            i, i * 6.0 - 120.0);
    return R"({"name":"Bench","objects":[{"name":"Ground","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[600,1,600]}]},{"name":"City","children":[{"name":"Streets")" +
           std::string("}") + blocks + "]}" + cars + "]}";
}

// The city standing: every step looks at each still box and leaves it be.
void BM_StillCityStep(benchmark::State& state) {
    BareEngine b(city_with_cars());
    for (int i = 0; i < 5; ++i) b.engine.tick(kStep);
    for (auto _ : state) b.engine.tick(kStep);
    state.counters["bodies"] = static_cast<double>(b.engine.physics().body_count());
}
BENCHMARK(BM_StillCityStep);

// A car of two boxes spawned in one frame and despawned in the next, as traffic does all the time:
// the cost of the two frames, the world's bodies and boxes put in order after each change.
void BM_CarComesAndGoesInTheCity(benchmark::State& state) {
    BareEngine b(city_with_cars());
    tg::GameObject* city = b.engine.find("City");
    for (int i = 0; i < 5; ++i) b.engine.tick(kStep);
    for (auto _ : state) {
        auto car = std::make_unique<tg::GameObject>("Visitor");
        car->transform().position = {0.0f, 0.6f, 5.0f};
        tg::GameObject& o = city->add_child(std::move(car));
        o.add_component<tg::Rigidbody>().set_kinematic(true);
        o.add_component<tg::BoxCollider>().size = {1.8f, 1.0f, 4.0f};
        auto cab = std::make_unique<tg::GameObject>("Cab");
        cab->transform().position = {0.0f, 0.9f, 0.0f};
        o.add_child(std::move(cab)).add_component<tg::BoxCollider>();
        b.engine.tick(kStep);
        b.engine.destroy(o);
        b.engine.tick(kStep);
    }
    state.counters["bodies"] = static_cast<double>(b.engine.physics().body_count());
}
BENCHMARK(BM_CarComesAndGoesInTheCity);

}  // namespace
