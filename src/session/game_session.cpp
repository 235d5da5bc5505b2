/*
 * Reads the asset files once, in the constructor, and builds a new store, engine, advert network
 * and analytics file at each launch. The catalogs, settings and reward screens belong to the
 * session and last across launches; the engine is handed pointers to them. launch() and the
 * destructor both go through shutdown(), so a session has at most one engine at a time. The data
 * folder is checked before the store is opened in it.
 */
#include "session/game_session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include "platform/json_file.h"
#include "platform/sqlite_store.h"
#include "scenes/city_builder.h"
#include "scenes/game_components.h"
#include "session/game_config.h"

namespace tg {

GameSession::GameSession(SessionConfig config) : config_(std::move(config)) {
    device_.memory_mb = config_.memory_mb;
    device_.network_reachable = !config_.offline;
    if (config_.clock_start) clock_ = std::make_unique<FakeClock>(*config_.clock_start);
    else clock_ = std::make_unique<SystemClock>();
    register_game_components(registry_);
    register_reward_screens(reward_screens_);
    scenes_ = std::make_unique<SceneLibrary>(config_.assets_dir, registry_);
    add_city_builder(*scenes_);
    // The variant is read when the chooser is called, not here, so it can be installed before the
    // settings are loaded below. It captures `this`, so the session must stay at one address.
    scenes_->set_file_chooser([this](const std::string& scene) { return scene_file_for(settings_.variant, scene); });
    clip_lengths_ = load_clip_lengths(config_.assets_dir / "audio" / "clips.json");
    materials_ = load_material_catalog(config_.assets_dir / "materials.json");
    ad_config_ = load_ad_network_config(config_.assets_dir / "ads.json");
    settings_ = load_game_settings(config_.assets_dir / "game.json");
    // Must follow the load, or the file's variant would overwrite the chosen one. The file is read
    // even when a variant is given, so a bad game.json still stops the start.
    if (config_.variant) settings_.variant = *config_.variant;
    try {
        trucks_.trucks = load_truck_data(config_.assets_dir / "trucks.json");
    } catch (const TruckDataError& e) {
        throw SceneError(e.what());
    }
}

// One bad clip throws away the whole table, so a caller gets all the lengths or none; an empty
// object gives an empty table.
std::unordered_map<std::string, float> load_clip_lengths(const std::filesystem::path& file) {
    nlohmann::json j;
    try {
        j = read_json_file(file);
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
    std::unordered_map<std::string, float> out;
    if (!j.is_object()) throw SceneError(file.string() + ": expected an object of clip lengths");
    for (auto& [name, len] : j.items()) {
        auto seconds = json_float(len);
        if (!seconds || *seconds <= 0.0f)
            throw SceneError(file.string() + ": clip \"" + name + "\" needs a positive length in seconds, got " +
                             (len.is_number() ? len.dump() : json_kind(len)));
        out[name] = *seconds;
    }
    return out;
}

MaterialCatalog load_material_catalog(const std::filesystem::path& file) {
    nlohmann::json j;
    try {
        j = read_json_file(file);
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
    if (!j.is_object()) throw SceneError(file.string() + ": expected an object of materials");
    MaterialCatalog out;
    for (auto& [name, look] : j.items()) {
        std::string where = file.string() + ": material \"" + name + "\"";
        // The size test refuses extra keys as well as a missing tint: an object with "tint" and
        // "gloss" has size 2.
        if (!look.is_object() || look.size() != 1 || !look.contains("tint"))
            throw SceneError(where + " needs exactly one key, \"tint\"");
        const auto& tint = look["tint"];
        if (!tint.is_array() || tint.size() != 4)
            throw SceneError(where + ": tint must be four numbers (red, green, blue, alpha), got " + json_kind(tint));
        glm::vec4 t{0.0f};
        for (int k = 0; k < 4; ++k) {
            auto v = json_float(tint[static_cast<std::size_t>(k)]);
            // Both ends are allowed, so 0 and 1 pass and 1.01 throws.
            if (!v || *v < 0.0f || *v > 1.0f)
                throw SceneError(where + ": tint values lie between 0 and 1, got " + tint[static_cast<std::size_t>(k)].dump());
            t[k] = *v;
        }
        out.tints[name] = t;
    }
    return out;
}

namespace {

// A function's static is made at the first call, so a wrapper can be set even before main. It
// starts empty, which means no wrapping.
StoreBackendWrapper& store_backend_wrapper() {
    static StoreBackendWrapper wrap;
    return wrap;
}

// The data folder exists, or is made, and the game may write in it; otherwise one plain sentence
// says why, rather than a library's error from deep inside the store.
void prepare_data_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    auto refuse = [&dir](const std::string& reason) {
        throw std::runtime_error("cannot use data folder " + dir.string() + ": " + reason);
    };
    std::error_code ec;
    fs::file_status link = fs::symlink_status(dir, ec);
    // symlink_status looks at the link itself and status at its target, so a link that leads
    // nowhere is caught and named here, before create_directories meets it.
    if (fs::is_symlink(link) && !fs::exists(fs::status(dir, ec)))
        refuse("it is a link to " + fs::read_symlink(dir, ec).string() + ", which does not exist");
    if (fs::exists(fs::status(dir, ec)) && !fs::is_directory(fs::status(dir, ec))) refuse("it is not a folder");
    fs::create_directories(dir, ec);
    // The error code is tested rather than the return value, which is false for a folder that
    // already exists.
    if (ec) refuse(ec.message());
    // An existing folder may still be closed to writing. Making files in it takes both write and
    // search permission, hence the two flags.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) refuse(std::strerror(errno));
}

}  // namespace

// The wrapper is shared by every session in the process and is read at launch, so setting it
// leaves a store already open unchanged. A run without a data folder does not use it.
void set_store_backend_wrapper(StoreBackendWrapper wrap) { store_backend_wrapper() = std::move(wrap); }

GameSession::~GameSession() { shutdown(); }

void GameSession::launch() {
    // Ends a run still in progress first, so its store is flushed and closed before the same file
    // is opened again.
    shutdown();
    device_.quit_requested = false;
    device_.paused = false;
    if (config_.data_dir.empty()) {
        store_ = std::make_unique<SaveStore>();
    } else {
        prepare_data_dir(config_.data_dir);
        auto backend = open_sqlite_store(save_file(), [this](const std::string& s) { log_.error(s); });
        // The wrapper takes ownership of the backend, and what it returns is used in its place.
        if (store_backend_wrapper()) backend = store_backend_wrapper()(std::move(backend));
        store_ = std::make_unique<SaveStore>(std::move(backend));
    }
    // The store comes before the engine, which is built on it, and the engine before the advert
    // network, which takes a reference to it.
    engine_ = std::make_unique<Engine>(EngineServices{*store_, log_, device_, *clock_, input_, *scenes_});
    engine_->seed_random(config_.seed);
    // A level that cannot be loaded takes the player back to the menu, which says so.
    engine_->set_fallback_scene("MainMenu");
    engine_->audio().clip_lengths = clip_lengths_;
    ads_ = std::make_unique<SimulatedAdNetwork>(*engine_, ad_config_);
    analytics_ = std::make_unique<AnalyticsFile>(
        config_.data_dir.empty() ? std::filesystem::path() : config_.data_dir / AnalyticsFile::kFileName, *clock_,
        new_analytics_session_id());
    engine_->provide<AdsService>(ads_.get());
    engine_->provide<AnalyticsService>(analytics_.get());
    engine_->provide<RewardRouting>(&reward_screens_);
    engine_->provide<GameSettings>(&settings_);
    engine_->provide<TruckCatalog>(&trucks_);
    engine_->provide<MaterialCatalog>(&materials_);
    // The hooks run once the services are provided but before the first scene is asked for, so
    // they can act on an engine that has loaded nothing yet. The record hook goes first.
    if (record_hook_) record_hook_(*engine_);
    if (launch_hook_) launch_hook_(*engine_);
    engine_->load_scene(config_.first_scene);
}

void GameSession::relaunch() {
    if (engine_) engine_->quit();
    launch();
}

// Can be called again at no cost, since each part is tested or simply reset. The engine quits
// while the store, adverts and analytics still exist, and the flush comes after it, so values
// saved during quitting are written too.
void GameSession::shutdown() {
    if (engine_) {
        engine_->quit();
        engine_.reset();
    }
    ads_.reset();
    analytics_.reset();
    if (store_) {
        store_->flush();
        store_.reset();
    }
}

std::filesystem::path default_data_dir() {
    // A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/p,
    // the folder is /home/p/.local/share/truckgame.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "truckgame";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/truckgame";
    return std::filesystem::current_path() / "truckgame-data";
}

}  // namespace tg
