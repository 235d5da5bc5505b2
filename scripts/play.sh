#!/usr/bin/env bash
# Builds the game and plays it: in a window where there is a display; where there is none, the bot
# plays it headless (--autoplay) and says how each level went.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DTG_BUILD_TESTS=OFF -DTG_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release --target truckgame
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/truckgame --headless --autoplay "$@"
fi
exec build/release/truckgame "$@"
