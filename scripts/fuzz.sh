#!/usr/bin/env bash
# Builds the fuzz targets (clang, address and undefined-behaviour sanitizers, libFuzzer) and runs
# each for SECONDS (default 30), seeded from the shipped scenes, tests/qa/*.qa, the truck file, the
# city map and the inputs kept in tests/fuzz_cases/TARGET/. Fails on a crash, a sanitizer report or
# a leak; the input that did it is written to build/fuzz/findings/TARGET/ and belongs, once fixed,
# in tests/fuzz_cases/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
targets=(scene qa_script clock options record truck_data city_map)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work"
# One argument per NUL-separated part, as the options target reads them.
args() { printf '%s\0' "$@" | head -c -1; }
seeds() {
  local t="$1" dir="$work/seeds/$t"
  mkdir -p "$dir"
  case "$t" in
    scene) cp assets/scenes/*.json "$dir"/; if compgen -G "assets/resources/*.json" >/dev/null; then cp assets/resources/*.json "$dir"/; fi ;;
    qa_script) cp tests/qa/*.qa "$dir"/ ;;
    truck_data) cp assets/trucks.json "$dir"/ ;;
    city_map) cp assets/maps/city.json "$dir"/ ;;
    clock)
      printf '2026-12-23T09:00:00\n3600\n-86400\n' >"$dir/shifts"
      printf '2026-12-23T09:00:00.1234567+02:00' >"$dir/offset"
      printf '9999-12-31T23:59:59Z\n0.5' >"$dir/last-second"
      printf '2026-12-23' >"$dir/date" ;;
    options)
      args --headless --dt 0.01 --frames 10 >"$dir/frames"
      args --headless --clock 2026-12-23T09:00:00 --seed 42 --memory-mb 1500 --offline >"$dir/device"
      args --window 1920x1080 --scene UiGallery --data-dir /tmp/x --verbose >"$dir/window" ;;
  esac
  echo "$dir"
}

# One target's run; what it found goes to $work/TARGET.summary, and TARGET.failed marks a failure.
run_target() {
  local t="$1" corpus="$work/corpus/$1" findings="build/fuzz/findings/$1" seed_dir
  mkdir -p "$corpus" "$findings"
  seed_dir="$(seeds "$t")"
  {
    echo "== fuzz_$t for ${seconds} s"
    if ! build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
         -dict=fuzz/truckgame.dict -artifact_prefix="$findings/" -print_final_stats=1 \
         "$corpus" "$seed_dir" "tests/fuzz_cases/$t" >"$work/$t.log" 2>&1; then
      tail -n 60 "$work/$t.log"
      echo "fuzz_$t failed; the input is in $findings/ (keep it in tests/fuzz_cases/$t/ once fixed)"
      touch "$work/$t.failed"
    else
      grep -E "^stat::number_of_executed_units|^Done" "$work/$t.log" || true
    fi
  } >"$work/$t.summary"
}

# Each target is one process on one core: as many run at once as there are cores.
runs="${FUZZ_RUNS:-$(nproc)}"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= runs)); do wait -n || true; done
  run_target "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  cat "$work/$t.summary"
  if [ -f "$work/$t.failed" ]; then status=1; fi
done
exit "$status"
