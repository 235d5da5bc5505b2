#pragma once
// One run of the game on a data folder: the device, the clock, the log and the store around an
// engine. A relaunch replaces the store and the engine and keeps the rest, as a phone would.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "kits/ads_network.h"
#include "kits/analytics_file.h"
#include "platform/component_registry.h"
#include "platform/date_time.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/truck_data.h"
#include "scenes/scene_loader.h"
#include "services/game_variant.h"
#include "services/reward_routing.h"

namespace tg {

// What a session runs on: its folders, device facts, clock, seed and first scene.
struct SessionConfig {
    std::filesystem::path data_dir;    // empty: memory-only store (tests)
    std::filesystem::path assets_dir;
    int memory_mb = 4096;
    bool offline = false;
    std::optional<DateTime> clock_start;  // a fake clock from here; the real one otherwise
    std::uint64_t seed = 1;
    std::string first_scene = "Splash";
    std::optional<GameVariant> variant;  // overrides the one of assets/game.json
};

// Wraps the backend of each save a session opens from then on: the browser keeps a copy of the
// data folder after every write. Unset, the backend is the file itself.
using StoreBackendWrapper = std::function<std::unique_ptr<StoreBackend>(std::unique_ptr<StoreBackend>)>;
void set_store_backend_wrapper(StoreBackendWrapper wrap);

// Owns one game run and relaunches it on the same data folder.
class GameSession {
public:
    explicit GameSession(SessionConfig config);
    ~GameSession();

    // Opens the store and starts the engine at the first scene. Throws StoreError or SceneError.
    void launch();
    // Flushes, quits, and launches again on the same data folder.
    void relaunch();
    void shutdown();
    bool running() const { return engine_ != nullptr; }
    // Runs with each new engine before its first scene loads, so a listener misses nothing.
    void set_launch_hook(std::function<void(Engine&)> hook) { launch_hook_ = std::move(hook); }
    // The same for a record or a replay of the session, which stays apart from a script's hook and
    // runs before it.
    void set_record_hook(std::function<void(Engine&)> hook) { record_hook_ = std::move(hook); }

    void tick(double dt) { engine_->tick(dt); }
    Engine& engine() { return *engine_; }
    SaveStore& store() { return *store_; }
    Device& device() { return device_; }
    Log& log() { return log_; }
    Clock& clock() { return *clock_; }
    Input& input() { return input_; }
    const SessionConfig& config() const { return config_; }
    ComponentRegistry& registry() { return registry_; }
    SceneLibrary& scenes() { return *scenes_; }
    // The variant of this run: assets/game.json unless the config overrides it.
    GameSettings& settings() { return settings_; }
    std::filesystem::path save_file() const { return config_.data_dir / "save.db"; }
    // The advert network and the analytics sink of the running engine.
    SimulatedAdNetwork& ads() { return *ads_; }
    AnalyticsFile& analytics() { return *analytics_; }
    const TruckCatalog& trucks() const { return trucks_; }

private:
    SessionConfig config_;
    Device device_;
    Log log_;
    Input input_;
    std::unique_ptr<Clock> clock_;
    ComponentRegistry registry_;
    RewardScreens reward_screens_;
    std::unique_ptr<SceneLibrary> scenes_;
    std::unique_ptr<SaveStore> store_;
    std::unique_ptr<Engine> engine_;
    std::unordered_map<std::string, float> clip_lengths_;
    AdNetworkConfig ad_config_;
    GameSettings settings_;
    TruckCatalog trucks_;
    MaterialCatalog materials_;
    std::unique_ptr<SimulatedAdNetwork> ads_;
    std::unique_ptr<AnalyticsFile> analytics_;
    std::function<void(Engine&)> launch_hook_;
    std::function<void(Engine&)> record_hook_;
};

// Clip name -> length in seconds, from assets/audio/clips.json. Throws SceneError on a bad file.
std::unordered_map<std::string, float> load_clip_lengths(const std::filesystem::path& file);

// Material name -> tint, from assets/materials.json. Throws SceneError on a bad file.
MaterialCatalog load_material_catalog(const std::filesystem::path& file);

// The player's data folder: $XDG_DATA_HOME/truckgame, else ~/.local/share/truckgame.
std::filesystem::path default_data_dir();

}  // namespace tg
