#!/usr/bin/env bash
# Runs the bot and passes only when it exits 0 and every delivery left at least MIN (a fraction)
# of its countdown: a level the bot just scrapes through is too tight for a careful player.
# Usage: with_margin.sh MIN TRUCKGAME [OPTIONS...]
set -uo pipefail
min="$1"; shift
out="$("$@")"
code=$?
printf '%s\n' "$out"
if [ "$code" -ne 0 ]; then
  echo "bot margin: the bot exited with $code" >&2
  exit 1
fi
# Lines read: "bot t=168.9s level 1: delivered, 100 s left of 230 s, coins 850"
printf '%s\n' "$out" | awk -v min="$min" '
  / level [0-9]+: delivered, / {
    left = total = 0
    for (i = 1; i <= NF; ++i) if ($i == "left" && $(i + 1) == "of") { left = $(i - 2); total = $(i + 2) }
    seen++
    if (total <= 0 || left / total < min) { printf "bot margin: %s (less than %d%% left)\n", $0, min * 100 > "/dev/stderr"; bad++ }
  }
  END {
    if (seen == 0) { print "bot margin: no delivery line" > "/dev/stderr"; exit 1 }
    exit bad > 0
  }'
