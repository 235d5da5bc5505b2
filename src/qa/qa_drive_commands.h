#pragma once
#include "qa/qa_commands.h"

namespace tg {

// load-scene, hold, tilt, drive-to and expect-near: a developer's scene (the test yard), a player's pedals, steering and tilt for a while, the
// autopilot driving the active truck somewhere, and how far two things are apart.
void add_drive_qa_commands(QaCommands& commands);

}  // namespace tg
