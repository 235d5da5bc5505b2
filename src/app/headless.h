#pragma once
#include "app/game_session.h"
#include "app/options.h"

namespace tg {

// Plays the session with no window: `--frames N` frames, else 10 s of game time with the log
// printed. Returns the process exit code.
int play_headless(GameSession& session, const Options& options);

}  // namespace tg
