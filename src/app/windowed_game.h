#pragma once
// The game in a window: a session played through the desktop's window and devices. Built only
// with the desktop front.
#include <filesystem>
#include <memory>

#include "desktop/desktop_app.h"
#include "replay/replayer.h"
#include "session/game_session.h"
#include "session/headless.h"
#include "session/options.h"

namespace tg {

WindowOptions window_options(const Options& options, const SessionConfig& config);

// Plays one session in a desktop window until the player closes it.
class WindowedGame {
public:
    // Opens the window for `session`, whose log the window writes to. Throws DisplayUnavailable,
    // or std::runtime_error when the desktop's own files are missing.
    WindowedGame(GameSession& session, const WindowOptions& options);
    // Ends the session first: the engine's hooks call the window.
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Starts the game at its first scene and plays it here. Throws StoreError or SceneError.
    void launch();
    bool frame(double dt, const std::filesystem::path& capture = {}) { return window_.frame(dt, capture); }
    void shutdown();

    GameSession& session() { return session_; }
    DesktopApp& window() { return window_; }
    Engine& engine() { return session_.engine(); }

private:
    GameSession& session_;
    DesktopApp window_;
};

// Plays the session in a window until the player quits (or for `--frames N` frames, writing
// `--screenshot`); where no window can open, says so in one line and plays headless. Returns the
// process exit code.
int play_windowed(GameSession& session, const Options& options);

// Shows a replay in a window that takes no input of its own; where no window can open, says so
// in one line and the replay plays headless.
ReplayFrontMaker replay_window_maker(const Options& options);

// Plays in a window in real time, so a person can watch, until the watch gives an exit code or
// the window is closed (exit 1); where no window can open, says so and plays headless.
int play_windowed_watched(GameSession& session, const Options& options, const FrameWatch& watch);

}  // namespace tg
