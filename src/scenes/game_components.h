#pragma once
#include "platform/component_registry.h"
#include "services/reward_routing.h"

namespace tg {

// Every component class the scene files may name: the engine's and the game's.
void register_game_components(ComponentRegistry& registry);

// The screens that pay for rewarded adverts, in the order the rewards go to them.
void register_reward_screens(RewardScreens& screens);

}  // namespace tg
