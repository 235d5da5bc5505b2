#include "session/headless.h"

#include <cstdio>
#include <string>

#include "session/console_session.h"

namespace tg {

namespace {
constexpr double kUnattendedSeconds = 10.0;
constexpr double kTimeMargin = 1e-9;

// A run with nobody at the screen ends at the first scene that cannot be loaded: the window
// would show the menu's notice, but here the failure is the news.
bool load_failed(GameSession& session) {
    const auto& failed = session.engine().failed_scene_loads();
    if (failed.empty()) return false;
    std::fprintf(stderr, "truckgame: %s\n", scene_load_failure_text(failed.front()).c_str());
    return true;
}
}  // namespace

std::string scene_load_failure_text(const SceneLoadFailure& failure) {
    return "scene \"" + failure.scene + "\" could not be loaded: " + failure.why;
}

int play_headless(GameSession& session, const Options& options) {
    echo_log(session, options.frames ? LogEcho::OnlyErrors : LogEcho::ErrorsToStderr);
    try {
        session.launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    Engine* engine = &session.engine();
    bool failed = false;
    if (options.frames) {
        for (long long i = 0; i < *options.frames && !session.device().quit_requested && !failed; ++i) {
            session.tick(options.dt);
            failed = load_failed(session);
        }
    } else {
        // Frame times such as 0.01 s are not exact in binary; without the margin a sum a hair under
        // 10 s would run one frame more.
        while (engine->time().time + kTimeMargin < kUnattendedSeconds && !session.device().quit_requested && !failed) {
            session.tick(options.dt);
            failed = load_failed(session);
        }
        if (!failed)
            std::printf("[%8.2f] stopped after %.0f s of game time on scene \"%s\"\n", engine->time().time,
                        kUnattendedSeconds, engine->active_scene_name().c_str());
    }
    session.shutdown();
    return failed ? 1 : 0;
}

int play_headless_watched(GameSession& session, const Options& options, const FrameWatch& watch) {
    try {
        session.launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    std::optional<int> code = watch();
    for (long long i = 0; !code; ++i) {
        if (session.device().quit_requested) {
            std::fprintf(stderr, "truckgame: the game quit before the run was over\n");
            code = 1;
            break;
        }
        if (options.frames && i >= *options.frames) {
            std::fprintf(stderr, "truckgame: stopped after %lld frames before the run was over\n", *options.frames);
            code = 1;
            break;
        }
        session.tick(options.dt);
        code = watch();
    }
    session.shutdown();
    return *code;
}

}  // namespace tg
