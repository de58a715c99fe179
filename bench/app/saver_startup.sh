#!/usr/bin/env bash
# Whole-program figures of the saver under a virtual X display:
#   - start of `glenmoor /s` to its first presented frame (the screen's centre leaving the black of a fresh
#     window), median of 5 runs;
#   - CPU use of a running saver (user + system time over wall time, 4 s after 1 s of warm-up), by
#     saver_cpu.sh.
# Usage: bench/app/saver_startup.sh [BUILD_DIR]   (needs Xvfb; the build must include tests/blackbox)
set -euo pipefail
source "$(dirname "$0")/virtual-display.sh" "${1:-build}"

times=()
for run in 1 2 3 4 5; do
  # The root starts black; the saver's first frame changes the centre pixel.
  "$xhelper" changes 960 540 30000 >"$work/t" &
  watcher=$!
  sleep 0.2
  "$glenmoor" /s 2>/dev/null &
  saver=$!
  wait $watcher || { echo "run $run: no frame within 30 s"; exit 1; }
  times+=($(cat "$work/t"))
  kill $saver; wait $saver 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first presented frame (ms), 5 runs: ${times[*]}; median ${sorted[2]}"

# The display of this run is left alone: the CPU is counted on one of its own, of the same size.
GLENMOOR_BENCH_WARMUP=1 "$(dirname "$0")/saver_cpu.sh" "$build" 4 1920x1080 | sed -n 1p
