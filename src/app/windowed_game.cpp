/*
 * Runs a session through a desktop window for plain play, for a replay and for play under a watch.
 * Each way builds a WindowedGame, launches it and then asks it for frames until a frame returns
 * false, a count is reached or the watch gives an exit code. Where no display is available, all
 * three turn to headless running instead.
 */
#include "app/windowed_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "session/console_session.h"
#include "session/headless.h"
#include "session/watched_step.h"

namespace tg {

WindowOptions window_options(const Options& o, const SessionConfig& config) {
    WindowOptions w;
    w.size = {o.window_width, o.window_height};
    w.fullscreen = o.fullscreen;
    w.unthrottled = o.frames.has_value();  // a fixed frame count renders as fast as it can
    w.images_dir = config.assets_dir / "images";
    return w;
}

WindowedGame::WindowedGame(GameSession& session, const WindowOptions& options)
    : session_(session), window_(options, session.log()) {}

WindowedGame::~WindowedGame() { shutdown(); }

// The destructor calls this as well, so after an explicit call both steps run a second time and
// must bear it.
void WindowedGame::shutdown() {
    session_.shutdown();
    window_.detach();
}

void WindowedGame::launch() {
    // The window is attached only once the session has launched. If the launch throws, nothing is
    // attached, yet the destructor still detaches.
    session_.launch();
    window_.attach(session_.engine());
}

namespace {

void play_frames(WindowedGame& game, const Options& options) {
    for (long long i = 0; i < *options.frames; ++i) {
        // Only the final frame gets the capture path: with three frames that is i = 2. An empty
        // path asks for no picture.
        bool last = i + 1 == *options.frames;
        if (!game.frame(options.dt, last ? options.screenshot : std::filesystem::path{})) break;
    }
}

// Each frame takes the time the one before it took.
void play_until_quit(WindowedGame& game) {
    using clock = std::chrono::steady_clock;
    // A steady clock never runs backwards, so a change of the system time cannot give a negative
    // frame time.
    auto prev = clock::now();
    // The first frame has none before it to measure, so it is given a sixtieth of a second.
    double dt = 1.0 / 60.0;
    while (game.frame(dt)) {
        auto now = clock::now();
        dt = std::chrono::duration<double>(now - prev).count();
        prev = now;
    }
}

}  // namespace

int play_windowed(GameSession& session, const Options& options) {
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(session, window_options(options, session.config()));
    } catch (const DisplayUnavailable& e) {
        // Only a missing display leads to headless play; other errors while opening end with exit
        // code 1.
        std::printf("truckgame: no display (%s); playing headless\n", e.what());
        return play_headless(session, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    // Set before the launch, so that messages logged while launching are covered too.
    echo_log(session, options.frames ? LogEcho::OnlyErrors : LogEcho::ErrorsToStderr);
    try {
        game->launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    if (options.frames) play_frames(*game, options);
    else play_until_quit(*game);
    game.reset();
    if (!options.screenshot.empty() && !std::filesystem::exists(options.screenshot)) {
        std::fprintf(stderr, "truckgame: no screenshot was written to %s\n", options.screenshot.string().c_str());
        return 1;
    }
    return 0;
}

ReplayFrontMaker replay_window_maker(const Options& options) {
    // The options are captured by value because the maker is called after this function has
    // returned.
    return [options](GameSession& session) -> std::optional<ReplayFront> {
        WindowOptions w = window_options(options, session.config());
        w.watch_only = true;
        w.unthrottled = options.frames.has_value();
        std::shared_ptr<WindowedGame> game;
        try {
            game = std::make_shared<WindowedGame>(session, w);
        } catch (const DisplayUnavailable& e) {
            std::printf("truckgame: no display (%s); replaying headless\n", e.what());
            return std::nullopt;
        }
        // The callbacks below borrow this plain pointer. The shared pointer kept as the front's
        // last member owns the game, so they may run only while it is held.
        WindowedGame* g = game.get();
        // With --frames N --screenshot FILE the replay's frame N is written, as a played run's is.
        auto shown = std::make_shared<long long>(0);
        // Without a frame count the path is empty and `last` is 0, which the counter, being 1 at
        // the first frame, does not match.
        std::filesystem::path shot = options.frames ? options.screenshot : std::filesystem::path{};
        long long last = options.frames.value_or(0);
        return ReplayFront{[g] { g->launch(); },
                           [g, shown, shot, last](double dt) {
                               // The counter goes up before the comparison, so a count of 1
                               // captures the first frame. It sits behind a shared pointer so that
                               // copies of this callback keep one count.
                               bool at_last = ++*shown == last;
                               return g->frame(dt, at_last ? shot : std::filesystem::path{});
                           },
                           game};
    };
}

int play_windowed_watched(GameSession& session, const Options& options, const FrameWatch& watch) {
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(session, window_options(options, session.config()));
    } catch (const DisplayUnavailable& e) {
        std::printf("truckgame: no display (%s); playing headless\n", e.what());
        return play_headless_watched(session, options, watch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    try {
        game->launch();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return 1;
    }
    // The window is attached by now, so whatever the watch hooks in comes after its input.
    WatchedStep run(options, watch);
    // A code given here already ends the run, and no frame is played.
    std::optional<int> code = run.begin();
    while (!code) code = run.step([&](double dt) { return game->frame(dt); });
    // Ends the session while `run` still exists. Left to the end of the scope, `run` would be
    // destroyed first, being declared later.
    game.reset();
    return *code;
}

}  // namespace tg
