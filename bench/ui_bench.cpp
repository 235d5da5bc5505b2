// The cost of a tap on a button bound in its scene file to a controller with many wired fields,
// beside the cost of describing that controller.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/scene_loader.h"

namespace {

// As wide as a menu controller: forty wired fields beside the tapped operation.
class WideController : public tg::Component {
    TG_COMPONENT(WideController)
public:
    std::array<tg::Handle<tg::GameObject>, 40> panels;
    int taps = 0;
    void Tap() { ++taps; }
    template <class V>
    void describe(V& v) {
        static const std::array<std::string, 40> names = [] {
            std::array<std::string, 40> n;
            for (std::size_t i = 0; i < n.size(); ++i) n[i] = "panel" + std::to_string(i);
            return n;
        }();
        for (std::size_t i = 0; i < panels.size(); ++i) v.field(names[i], panels[i]);
        v.operation("Tap", &WideController::Tap);
    }
};

class OneScene : public tg::SceneSource {
public:
    explicit OneScene(const tg::ComponentRegistry& r) : registry_(r) {}
    std::unique_ptr<tg::Scene> build_scene(const std::string&) override {
        return tg::load_scene_text(R"({"name":"Menu","objects":[{"name":"C","components":[{"type":"WideController"}]},
            {"name":"B","components":[{"type":"Button","onClick":[{"call":"WideController.Tap"}]}]}]})",
                                   "bench", registry_);
    }
    std::unique_ptr<tg::GameObject> build_resource(const std::string&) override { return nullptr; }
    const std::vector<std::string>& build_order() const override { return order_; }

private:
    const tg::ComponentRegistry& registry_;
    std::vector<std::string> order_{"Menu"};
};

void BM_ClickBoundButton(benchmark::State& state) {
    tg::ComponentRegistry registry;
    tg::register_platform_components(registry);
    registry.add<WideController>();
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{}};
    tg::Input input;
    OneScene scenes(registry);
    tg::Engine engine(tg::EngineServices{store, log, device, clock, input, scenes});
    engine.load_scene("Menu");
    auto* button = engine.find("B")->get_component<tg::Button>();
    for (auto _ : state) button->click();
    benchmark::DoNotOptimize(engine.find("C")->get_component<WideController>()->taps);
}
BENCHMARK(BM_ClickBoundButton);

// Describing the controller and finding the operation by name: what QA commands and delayed
// calls by name pay per lookup, and what each tap paid while bindings looked their operation up.
void BM_DescribeAndCallByName(benchmark::State& state) {
    WideController c;
    for (auto _ : state) {
        tg::Describer d = c.describe();
        d.find_operation("Tap")->call(tg::Value{});
    }
    benchmark::DoNotOptimize(c.taps);
}
BENCHMARK(BM_DescribeAndCallByName);

}  // namespace
