#!/usr/bin/env bash
# Serves the browser build (build/web/, built first when missing) on 127.0.0.1 and prints its
# address. --lan serves it on the local network too, over https, so a phone on the same network
# can open it as a secure page (tilt, share and clipboard need one); --http keeps plain http,
# --https forces https on 127.0.0.1 too. The certificate is made once into .cache/web-cert/, signed
# by this computer's own certificate authority, whose certificate --lan serves over plain http on
# the next port with the steps to trust it on a phone (no warning, install, offline play).
# Usage: scripts/play-web.sh [--port N] [--lan] [--http|--https] [--rebuild]
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
rebuild=0
lan=0
scheme=""
while (($#)); do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "play-web: --port needs a number" >&2; exit 2; }; args+=(--port "$2"); shift 2 ;;
    --lan) args+=(--lan); lan=1; shift ;;
    --http|--https)
      [ -z "$scheme" ] || [ "$scheme" = "${1#--}" ] || { echo "play-web: --http and --https exclude each other" >&2; exit 2; }
      scheme="${1#--}"; shift ;;
    --rebuild) rebuild=1; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play-web: unknown option \"$1\"" >&2; exit 2 ;;
  esac
done
if ((rebuild)) || [ ! -f build/web/service_worker.js ] || [ ! -f build/web/truckgame.wasm ]; then
  scripts/build-web.sh
fi
source scripts/lib/packages.sh
command -v node >/dev/null || install_packages nodejs
# 127.0.0.1 is a secure origin already; a LAN address is one only over https.
[ -n "$scheme" ] || { ((lan)) && scheme=https || scheme=http; }
if [ "$scheme" = https ]; then
  command -v openssl >/dev/null || install_packages openssl
  args+=(--https --cert-dir .cache/web-cert)
fi
exec node scripts/web_server.mjs --root build/web --quiet "${args[@]}"
