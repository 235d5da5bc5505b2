#pragma once
// What every run from a console does with its session: a broken install is said in one line, and
// the game's log is printed as it is written.
#include <memory>

#include "session/game_session.h"

namespace tg {

// The session of `config`, or nullptr once "truckgame: why" is on standard error (the session
// reads its asset files at once).
std::unique_ptr<GameSession> open_console_session(const SessionConfig& config);

enum class LogEcho {
    ErrorsToStderr,  // a player's console: error lines apart
    OnlyErrors,      // a run that prints nothing else (--frames) still shows what went wrong, on stderr
    AllToStdout,     // a script's console: the log in order with the script's own lines
};

// Prints each log line as it is written, after the game time: "[    1.50] text", "error: " before
// an error line.
void echo_log(GameSession& session, LogEcho where);

}  // namespace tg
