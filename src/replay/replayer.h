#pragma once
// `--replay FILE`: plays a record of a session again and checks, frame by frame, that the game
// reaches the same scene, clock, truck and camera positions, saved keys and log lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "replay/record_format.h"
#include "replay/record_reader.h"
#include "session/game_session.h"
#include "session/options.h"

namespace tg {

// Exit codes of a replay.
inline constexpr int kReplayMatched = 0;
inline constexpr int kReplayDiverged = 1;  // also a game that cannot start
inline constexpr int kReplayBadRecord = 2;

// The longest value a divergence message shows of each side; a longer one is cut there.
inline constexpr std::size_t kDivergenceValueChars = 200;

// How far a replay got.
struct ReplayOutcome {
    std::uint64_t frames = 0;  // played
    std::optional<std::string> divergence;  // "frame 37 (record line 412): truck: recorded ..., replayed ..."
    bool window_closed = false;
};

// The session a record was made of: its options and device, on `data_dir`.
SessionConfig replay_config(const RecordStart& start, const std::filesystem::path& assets,
                            const std::filesystem::path& data_dir);

// Where a replay is shown: `launch` starts the session there, `frame(dt)` plays one frame of its
// engine (headless: a tick; the desktop: a frame in its window) and says false once the window
// was closed.
struct ReplayFront {
    std::function<void()> launch;
    std::function<bool(double)> frame;
    std::shared_ptr<void> keep;  // what the front needs alive
};

// Plays a record on a session made with replay_config, which must not have launched yet, taking
// its frames one at a time.
class Replayer {
public:
    // `frames` must outlive the replayer. A script command of the record that does not read
    // throws RecordError from play(), when its turn comes.
    Replayer(RecordFrames& frames, GameSession& session);
    Replayer(const Recording& record, GameSession& session);  // a record read whole
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Launches the session through `front` and plays the record's frames, at most `limit`,
    // stopping at the first that differs. What follows the last frame (script commands) runs too
    // when the whole record was played. Throws what the launch throws.
    ReplayOutcome play(std::optional<std::uint64_t> limit, const ReplayFront& front);

    struct State;

private:
    void start(RecordFrames& frames, GameSession& session);
    std::unique_ptr<RecordFrames> owned_;
    std::shared_ptr<State> state_;
};

// Reads the whole record once, as the replay will, and checks its script commands: what a replay
// would find broken on its way is found before frame 1. Throws RecordError.
struct RecordSummary {
    std::uint64_t frames = 0;
    bool truncated = false;
};
RecordSummary check_record(RecordFrames& frames);

// Headless: a launch and a tick of the session.
ReplayFront headless_front(GameSession& session);
using ReplayFrontMaker = std::function<std::optional<ReplayFront>(GameSession&)>;

// `truckgame --replay FILE [--frames N] [--data-dir D]`: headless, or in `window` when given.
// Prints what it found; returns kReplayMatched, kReplayDiverged or kReplayBadRecord.
int replay_from_options(const Options& options, const ReplayFrontMaker& window = {});

}  // namespace tg
