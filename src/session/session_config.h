#pragma once
// The session a command line asks for: its folders, device, clock and seed from the options.
#include "session/game_session.h"
#include "session/options.h"

namespace tg {

// Where the assets live: $TRUCKGAME_ASSETS, else the source tree the binary was built from.
std::filesystem::path assets_dir();
SessionConfig session_config_from(const Options& options);

}  // namespace tg
