#!/usr/bin/env bash
# Runs the browser build's tests: the static server's, then the game in headless Chromium on a
# phone's screen (tests/web/browser_test.mjs). Builds build/web first when it is missing.
# Installs node, npm, openssl and chromium when missing. The exit code is the tests'.
# Options go to the browser test (--speed N, --out DIR, --only abcdefghijklmno, --chromium PATH); without
# --chromium it takes $CHROMIUM, else the chromium on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
# By command, not by package: a machine may bring its own Node.js with npm inside it.
missing=()
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v openssl >/dev/null || missing+=(openssl)
command -v chromium >/dev/null || [ -n "${CHROMIUM:-}" ] || missing+=(chromium)
source scripts/lib/packages.sh
install_packages "${missing[@]}"
if [ ! -f build/web/service_worker.js ] || [ ! -f build/web/truckgame.wasm ]; then
  scripts/build-web.sh
fi
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test server.test.mjs web_app.test.mjs
exec node browser_test.mjs "$@"
