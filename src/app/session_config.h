#pragma once
#include "app/game_session.h"
#include "app/options.h"

namespace tg {

// Where the assets live: $TRUCKGAME_ASSETS, else the source tree the binary was built from.
std::filesystem::path assets_dir();
SessionConfig session_config_from(const Options& options);

}  // namespace tg
