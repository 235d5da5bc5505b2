#pragma once
// What the game's QA scripts know: every command, and the classes with a static instance.
#include "app/qa_commands.h"
#include "app/qa_target.h"

namespace tg {

QaCommands qa_game_commands();
QaInstances qa_game_instances();

}  // namespace tg
