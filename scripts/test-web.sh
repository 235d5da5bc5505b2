#!/usr/bin/env bash
# Runs the browser build's tests: the static server's, then the game in headless Chromium on a
# phone's screen (tests/web/browser_test.mjs). Builds build/web first when it is missing.
# Installs node, npm and chromium when missing. The exit code is the tests'.
# Options go to the browser test (--speed N, --out DIR, --chromium PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for p in nodejs npm chromium; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ ! -f build/web/index.html ] || [ ! -f build/web/truckgame.wasm ]; then
  scripts/build-web.sh
fi
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test server.test.mjs
exec node browser_test.mjs "$@"
