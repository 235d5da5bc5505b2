/*
 * Turns a failed start into one line and a null pointer, and hooks a printer onto the log that
 * holds a plain pointer to the session, which must outlive it.
 */
#include "session/console_session.h"

#include <cstdio>

namespace tg {

std::unique_ptr<GameSession> open_console_session(const SessionConfig& config) {
    try {
        return std::make_unique<GameSession>(config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return nullptr;
    }
}

void echo_log(GameSession& session, LogEcho where) {
    GameSession* s = &session;
    session.log().set_echo([s, where](const LogLine& line) {
        bool error = line.level == LogLevel::Error;
        if (!error && where == LogEcho::OnlyErrors) return;
        // The game clock is read only while the session runs; other lines are stamped 0.00.
        double t = s->running() ? s->engine().time().time : 0.0;
        std::FILE* out = error && where != LogEcho::AllToStdout ? stderr : stdout;
        std::fprintf(out, "[%8.2f] %s%s\n", t, error ? "error: " : "", line.text.c_str());
    });
}

}  // namespace tg
