/*
 * Picks one way to run from the options and returns its exit code. A replay comes first, then a
 * script, then the bot, and only then an ordinary session. A build without the desktop part plays
 * all of them headless.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/bot_run.h"
#include "app/qa_runner.h"
#include "replay/recorder.h"
#include "replay/replayer.h"
#include "session/console_session.h"
#include "session/headless.h"
#include "session/options.h"
#include "session/session_config.h"

#ifdef TG_HAVE_DESKTOP
#include "app/windowed_game.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tg::ParseResult parsed = tg::parse_options(args);
    if (!parsed.options) {
        // Help comes with exit code 0 and belongs on standard output; a wrong option goes to
        // standard error.
        std::fprintf(parsed.exit_code == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exit_code;
    }
    tg::Options options = *parsed.options;
    if (!options.replay.empty()) {
#ifdef TG_HAVE_DESKTOP
        if (!options.headless) return tg::replay_from_options(options, tg::replay_window_maker(options));
#endif
        return tg::replay_from_options(options);
    }
    // A recorded session runs on the fake clock from now, so its replay reads the same times.
    if (!options.record.empty() && !options.clock) options.clock = tg::SystemClock().now();
    // A script is a test run: it plays headless, window or not.
    if (!options.script.empty()) return tg::run_qa_headless(options);
    if (options.autoplay) {
#ifdef TG_HAVE_DESKTOP
        if (!options.headless) return tg::run_autoplay(options, tg::play_windowed_watched);
#endif
        return tg::run_autoplay(options, tg::play_headless_watched);
    }
    std::unique_ptr<tg::GameSession> session = tg::open_console_session(tg::session_config_from(options));
    if (!session) return 1;
    bool window = false;
#ifdef TG_HAVE_DESKTOP
    window = !options.headless;
#endif
    bool no_record = false;
    // Nothing below names the recorder, but it must stay alive while the game is played. Declared
    // after the session, it is destroyed before it on each return from here on.
    std::unique_ptr<tg::SessionRecorder> recorder =
        tg::record_if_asked(*session, options, window ? "window" : "headless", no_record);
    if (no_record) return 2;
#ifdef TG_HAVE_DESKTOP
    if (!options.headless) return tg::play_windowed(*session, options);
#endif
    return tg::play_headless(*session, options);
}
