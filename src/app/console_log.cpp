/*
 * Installs a log echo that stamps each line with the game time, sends errors to standard error and
 * the rest to standard output, or drops the rest under `ErrorsOnly`.
 */
#include "app/console_log.h"

#include <cstdio>

namespace tg {

void echo_log_to_console(Log& log, std::function<double()> game_time, ConsoleLog what) {
    log.set_echo([game_time = std::move(game_time), what](const LogLine& line) {
        const bool error = line.level == LogLevel::Error;
        if (!error && what == ConsoleLog::ErrorsOnly) return;
        std::fprintf(error ? stderr : stdout, "[%8.2f] %s%s\n", game_time(), error ? "error: " : "",
                     line.text.c_str());
        if (error) std::fflush(stderr);
    });
}

}  // namespace tg
