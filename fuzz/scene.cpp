// Fuzz target: a scene file through the loader, then a few frames of the engine on it.
// A bad file must be a SceneError; anything else that escapes, and any crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kits/ads_network.h"
#include "kits/analytics_file.h"
#include "platform/component_registry.h"
#include "platform/engine.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"
#include "session/session_config.h"

namespace {

// The one scene of this input, under whatever name the file gives it.
class InputScene : public tg::SceneSource {
public:
    InputScene(const tg::ComponentRegistry& registry, std::string text) : registry_(registry), text_(std::move(text)) {}
    std::unique_ptr<tg::Scene> build_scene(const std::string&) override {
        return tg::load_scene_text(text_, "fuzz.json", registry_);
    }
    // The shipped resources, the advert network's screens among them.
    std::unique_ptr<tg::GameObject> build_resource(const std::string& name) override {
        return tg::SceneLibrary(tg::assets_dir(), registry_).build_resource(name);
    }
    const std::vector<std::string>& build_order() const override { return tg::game_build_order(); }

private:
    const tg::ComponentRegistry& registry_;
    std::string text_;
};

constexpr int kFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tg::ComponentRegistry& registry = [] () -> const tg::ComponentRegistry& {
        static tg::ComponentRegistry r;
        tg::register_game_components(r);
        return r;
    }();
    InputScene scenes(registry, std::string(reinterpret_cast<const char*>(data), size));
    tg::SaveStore store;
    tg::Log log;
    tg::Device device;
    tg::FakeClock clock{tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9), 0}};
    tg::Input input;
    tg::Engine engine(tg::EngineServices{store, log, device, clock, input, scenes});
    tg::AdNetworkConfig ads_config;
    ads_config.load_delay = 0.02;
    tg::SimulatedAdNetwork ads(engine, ads_config);
    tg::AnalyticsFile analytics({}, clock, "fuzz");
    engine.provide<tg::AdsService>(&ads);
    engine.provide<tg::AnalyticsService>(&analytics);
    try {
        engine.load_scene("Fuzz");
    } catch (const tg::SceneError&) {
        return 0;
    }
    for (int i = 0; i < kFrames; ++i) engine.tick(1.0 / 30.0);
    engine.quit();
    return 0;
}
