#pragma once
// The headless frame loop: a run with no window, for a tester, CI and the bot.
#include <functional>
#include <optional>
#include <string>

#include "session/game_session.h"
#include "session/options.h"

namespace tg {

// Plays the session with no window: `--frames N` frames, else 10 s of game time with the log
// printed. Returns the process exit code: 1 when a scene could not be loaded, at that frame.
int play_headless(GameSession& session, const Options& options);

// "scene \"GamePlay\" could not be loaded: FILE: ...", the line a run ends with.
std::string scene_load_failure_text(const SceneLoadFailure& failure);

// Called once the game has launched and after each frame; the run ends with the exit code it
// returns (the bot plays this way).
using FrameWatch = std::function<std::optional<int>()>;

// Plays with no window at a fixed `--dt` as fast as the machine goes, until the watch gives an
// exit code (or `--frames N` frames have run: exit 1). Returns the process exit code.
int play_headless_watched(GameSession& session, const Options& options, const FrameWatch& watch);

}  // namespace tg
