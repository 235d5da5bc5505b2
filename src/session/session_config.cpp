/*
 * Turns the parsed options into the SessionConfig a GameSession runs on, choosing the folders
 * where none were given.
 */
#include "session/session_config.h"

#include <cstdlib>

namespace tg {

std::filesystem::path assets_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* a = std::getenv("TRUCKGAME_ASSETS"); a && *a) return a;
    return TG_ASSETS_DIR;
}

SessionConfig session_config_from(const Options& o) {
    SessionConfig c;
    c.data_dir = o.data_dir.empty() ? default_data_dir() : o.data_dir;
    c.assets_dir = assets_dir();
    c.memory_mb = o.memory_mb;
    c.offline = o.offline;
    c.clock_start = o.clock;
    c.seed = o.seed;
    // Without --scene the config keeps its own default, "Splash".
    if (!o.scene.empty()) c.first_scene = o.scene;
    c.variant = o.variant;
    return c;
}

}  // namespace tg
