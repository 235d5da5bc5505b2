#pragma once
// One --autoplay run: its data folder (a fresh temporary one, removed at the end, unless
// --data-dir names one), the session and the bot, played by the given loop.
#include <functional>

#include "app/game_session.h"
#include "app/headless.h"
#include "app/options.h"

namespace tg {

using WatchedPlay = std::function<int(GameSession&, const Options&, const FrameWatch&)>;

// Returns the process exit code: 0 when the bot delivered every level asked for, 1 otherwise.
int run_autoplay(const Options& options, const WatchedPlay& play);

}  // namespace tg
