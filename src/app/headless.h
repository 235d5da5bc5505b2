#pragma once
#include "app/options.h"

namespace tg {

// Plays the game with no window. Returns the process exit code.
int run_headless(const Options& options);

}  // namespace tg
