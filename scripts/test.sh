#!/usr/bin/env bash
# Builds the release configuration and runs every test, in parallel, each with a time-out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DTG_BUILD_TESTS=ON -DTG_BUILD_BENCH=ON
cmake --build --preset release
export SDL_AUDIODRIVER=dummy
ctest --preset release -j "$(nproc)"
