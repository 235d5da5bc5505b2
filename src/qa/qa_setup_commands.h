#pragma once
// QA commands that set up a situation the way the game itself would: the build's variant for what
// loads next, and an object shown or hidden as a screen that is not built yet would do it.
#include "qa/qa_commands.h"

namespace tg {

void add_setup_qa_commands(QaCommands& commands);

}  // namespace tg
