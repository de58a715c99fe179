#!/usr/bin/env bash
# Whole-program figures of loading, under a virtual X display of 1920 x 1080:
#   - start of `glenmoor /s` to the loading screen on the screen, and to the first frame of the scene
#     (the first and the second change of the screen's centre pixel), median of 7 runs;
#   - SIGTERM to the reaped exit, for signals 0.05 to 0.9 s after the start (while the device is made
#     and the scene loads), and 3 s after it (running).
# Usage: bench/app/loading_times.sh [BUILD_DIR]   (needs Xvfb; the build must include tests/blackbox)
set -euo pipefail
source "$(dirname "$0")/virtual-display.sh" "${1:-build}"
now() { date +%s%3N; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

screen=() scene=()
for run in $(seq 7); do
  "$xhelper" times 960 540 30000 2 >"$work/t" &
  watcher=$!
  sleep 0.3
  started=$(now)
  "$glenmoor" /s 2>/dev/null &
  saver=$!
  wait $watcher || { echo "run $run: no loading screen and scene within 30 s"; exit 1; }
  mapfile -t at <"$work/t"
  screen+=($(( at[0] - started )))
  scene+=($(( at[1] - started )))
  kill $saver; wait $saver 2>/dev/null || true
done
echo "start to loading screen (ms): ${screen[*]}; median $(median "${screen[@]}")"
echo "start to first scene frame (ms): ${scene[*]}; median $(median "${scene[@]}")"

for delay in 0.05 0.1 0.2 0.2 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 3; do
  "$glenmoor" /s 2>/dev/null &
  saver=$!
  sleep "$delay"
  sent=$(now)
  kill -TERM $saver
  status=0
  wait $saver || status=$?
  echo "SIGTERM ${delay} s after the start: exit after $(( $(now) - sent )) ms, status $status"
done
