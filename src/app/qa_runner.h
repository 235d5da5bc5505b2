#pragma once
// Runs QA scripts against a game session: `truckgame --headless --script FILE`.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <iosfwd>
#include <string_view>

#include "qa/qa_commands.h"
#include "session/options.h"

namespace tg {

class GameSession;
struct QaStep;

// Exit codes of a run.
inline constexpr int kQaPassed = 0;
inline constexpr int kQaCheckFailed = 1;  // also a game that cannot start
inline constexpr int kQaScriptError = 2;  // a line that does not parse or cannot run

// How a script runs: its frame time, its echo and where its output goes.
struct QaRunOptions {
    double dt = 1.0 / 60.0;
    bool verbose = false;  // echo each command with the game time
    std::ostream* out = nullptr;  // verbose echo and `dump -`; standard output when empty
    std::ostream* err = nullptr;  // why the run stopped; standard error when empty
    // Told before each command runs (done false) and after it ran or failed (done true).
    std::function<void(const QaStep&, bool done)> on_step;
};

// Parses the script, launches the session unless it runs, and runs the commands between frames.
// Returns the exit code, having printed why a run failed ("line N: expected ..., got ...").
// Classes with a static instance are reached through the session's component registry.
int run_qa_script(GameSession& session, std::string_view script, const QaCommands& commands,
                  const QaRunOptions& options);

// The longest QA script read from a file.
inline constexpr std::size_t kMaxQaScript = 1024 * 1024;

// A script file's text, read a line at a time: none for a folder, a file that cannot be read, a
// line over 64 KB or a script over 1 MB, with `why` ("line N: ..." or "truckgame: ...").
std::optional<std::string> read_qa_script(const std::filesystem::path& file, std::string& why);

// The headless game driven by `options.script`. When no --clock was given the clock is a fake
// one from the real local time, so scripts can move it.
int run_qa_headless(const Options& options);

}  // namespace tg
