#pragma once
#include "platform/component_registry.h"

namespace tg {

// Every component class the scene files may name: the engine's and the game's.
void register_game_components(ComponentRegistry& registry);

}  // namespace tg
