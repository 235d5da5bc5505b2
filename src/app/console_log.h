#pragma once
// How the game's log reaches the console of a run that is not a QA script.
#include <functional>

#include "platform/log.h"

namespace tg {

enum class ConsoleLog {
    Everything,  // info lines to standard output, errors to standard error, each with the game time
    ErrorsOnly,  // runs that print nothing else (--frames) still show what went wrong
};

// `game_time` is read for each line; it may be called before the engine runs.
void echo_log_to_console(Log& log, std::function<double()> game_time, ConsoleLog what);

}  // namespace tg
