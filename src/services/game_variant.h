#pragma once
// Which of the game's two level screens the mode screen leads to: the five delivery levels, or
// the ten numbered missions. Chosen by assets/game.json and the --variant option, fixed for a run.
#include <optional>
#include <string>
#include <string_view>

namespace tg {

enum class GameVariant { Delivery, Missions };

// "delivery" or "missions"; anything else is no variant.
std::optional<GameVariant> parse_variant(std::string_view text);
const char* variant_name(GameVariant variant);

// The file a scene is built from in a variant: the missions build plays its own drive,
// scenes/GamePlayMissions.json, under the name "GamePlay"; every other scene is its own file.
std::string scene_file_for(GameVariant variant, const std::string& scene);

// What the mode screen reads; the session provides it to each engine.
struct GameSettings {
    GameVariant variant = GameVariant::Delivery;
};

}  // namespace tg
