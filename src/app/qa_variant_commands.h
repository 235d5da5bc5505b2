#pragma once
// The QA command that picks the game's variant for what loads next, as --variant does at launch.
#include "app/qa_commands.h"

namespace tg {

void add_variant_qa_commands(QaCommands& commands);

}  // namespace tg
