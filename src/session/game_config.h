#pragma once
// The game's own settings file, assets/game.json.
#include <filesystem>

#include "services/game_variant.h"

namespace tg {

// Reads `file` (comments allowed); a missing file, bad JSON, an unknown key or a variant other than "delivery" or
// "missions" throws SceneError naming the file.
GameSettings load_game_settings(const std::filesystem::path& file);

}  // namespace tg
