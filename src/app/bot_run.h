#pragma once
// One --autoplay run: its data folder (a fresh temporary one, removed at the end, unless
// --data-dir names one), the session and the bot, played by the given loop.
#include <functional>
#include <memory>

#include "session/game_session.h"
#include "session/headless.h"
#include "session/options.h"

namespace tg {

using WatchedPlay = std::function<int(GameSession&, const Options&, const FrameWatch&)>;

// Returns the process exit code: 0 when the bot delivered every level asked for, 1 otherwise.
int run_autoplay(const Options& options, const WatchedPlay& play);

// The pieces of one bot run, alive together while something plays its frames (a loop that
// returns only at the end, or the browser's frames). Ends the bot, then the session, then
// removes the temporary data folder.
class AutoplayRun {
public:
    // The run's pieces, or nullptr with `exit_code` set once the reason is on standard error.
    static std::unique_ptr<AutoplayRun> open(const Options& options, int& exit_code);
    ~AutoplayRun();

    GameSession& session() { return *session_; }
    const Options& options() const { return options_; }
    // Gives the bot's exit code once it is done; made on the first call, after the game launched.
    const FrameWatch& watch() const { return watch_; }

private:
    AutoplayRun() = default;
    struct Parts;
    Options options_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<GameSession> session_;
    FrameWatch watch_;
};

}  // namespace tg
