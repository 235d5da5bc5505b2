#include "app/headless.h"

#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "app/console_log.h"
#include "app/game_session.h"
#include "app/qa_runner.h"
#include "app/session_config.h"

namespace tg {

namespace {
constexpr double kUnattendedSeconds = 10.0;
constexpr double kTimeMargin = 1e-9;
}

int run_headless(const Options& options) {
    if (!options.script.empty()) return run_qa_headless(options);
    // The session reads the asset files it needs at once; a broken install is an error, not a crash.
    std::unique_ptr<GameSession> owned;
    try {
        owned = std::make_unique<GameSession>(session_config_from(options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    GameSession& session = *owned;
    echo_log_to_console(
        session.log(), [&session] { return session.running() ? session.engine().time().time : 0.0; },
        options.frames ? ConsoleLog::ErrorsOnly : ConsoleLog::Everything);
    try {
        session.launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    Engine* engine = &session.engine();
    if (options.frames) {
        for (long long i = 0; i < *options.frames && !session.device().quit_requested; ++i) session.tick(options.dt);
    } else {
        // Frame times such as 0.01 s are not exact in binary; without the margin a sum a hair under
        // 10 s would run one frame more.
        while (engine->time().time + kTimeMargin < kUnattendedSeconds && !session.device().quit_requested)
            session.tick(options.dt);
        std::printf("[%8.2f] stopped after %.0f s of game time on scene \"%s\"\n", engine->time().time,
                    kUnattendedSeconds, engine->active_scene_name().c_str());
    }
    session.shutdown();
    return 0;
}

}  // namespace tg
