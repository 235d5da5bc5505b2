#!/usr/bin/env bash
# Serves the browser build (build/web/, built first when missing) on 127.0.0.1 and prints its
# address. --lan serves it on the local network too, so a phone on the same network can open it.
# Usage: scripts/play-web.sh [--port N] [--lan] [--rebuild]
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
rebuild=0
while (($#)); do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "play-web: --port needs a number" >&2; exit 2; }; args+=(--port "$2"); shift 2 ;;
    --lan) args+=(--lan); shift ;;
    --rebuild) rebuild=1; shift ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play-web: unknown option \"$1\"" >&2; exit 2 ;;
  esac
done
if ((rebuild)) || [ ! -f build/web/index.html ] || [ ! -f build/web/truckgame.wasm ]; then
  scripts/build-web.sh
fi
source scripts/lib/packages.sh
command -v node >/dev/null || install_packages nodejs
exec node scripts/web_server.mjs --root build/web --quiet "${args[@]}"
