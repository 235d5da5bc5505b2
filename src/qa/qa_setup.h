#pragma once
// The commands the game's QA scripts know. Controllers with a static instance need no list here:
// registering their class (game_components.cpp) makes that instance reachable.
#include "qa/qa_commands.h"

namespace tg {

QaCommands qa_game_commands();

}  // namespace tg
