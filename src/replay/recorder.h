#pragma once
// `--record FILE`: writes what makes a session as it runs, so one file replays it to the same
// frame. Everything is taken at one point of each frame, once the frame's events are in (the
// desktop's window events and a script's fingers alike), and the state the frame left behind is
// noted when it is drawn; what happens between frames (script commands, pauses, relaunches) is
// written where it happens. The file is flushed after every frame.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "replay/record_format.h"

namespace tg {

class GameSession;

class SessionRecorder {
public:
    // Opens `file` and writes the session's start at its next launch. `mode` says how it is played
    // (headless, window, script, bot); `dt` is its usual frame time. The session's clock must be a fake
    // one, so the replay's clock can run the same. Throws std::runtime_error when it cannot record.
    SessionRecorder(GameSession& session, const std::filesystem::path& file, std::string mode, double dt);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // A script command is about to run, and has run (or failed). One that ran no frames is
    // written to run again on replay; one that ran frames is noted, as its frames hold its input.
    void command_starts();
    void command_done(int script_line, const std::string& text);

    // Frames written so far.
    std::uint64_t frames() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    GameSession& session_;
};

// The recorder `--record` asks for on `session` (none without it), made before the session
// launches. Null when it cannot record, once "truckgame: why" is on standard error.
struct Options;
std::unique_ptr<SessionRecorder> record_if_asked(GameSession& session, const Options& options, std::string mode,
                                                 bool& failed);

}  // namespace tg
