#pragma once
#include "qa/qa_commands.h"

namespace tg {

// drag, pinch and scroll: fingers and the mouse wheel as a player moves them, fed frame by frame
// into the same input router the desktop feeds from its window.
void add_pointer_qa_commands(QaCommands& commands);

}  // namespace tg
