#!/usr/bin/env bash
# Start of `glenmoor /c` to the configuration dialog drawn on the screen (the screen's centre leaving
# the black of the bare root window), under a virtual X display without a window manager; median of
# 9 runs, each on a fresh registry file.
# Usage: bench/settings/dialog_startup.sh [BUILD_DIR]   (needs Xvfb; the build must include tests/blackbox)
set -euo pipefail
source "$(dirname "$0")/../app/virtual-display.sh"

times=()
for run in $(seq 9); do
  export XDG_CONFIG_HOME="$work/config-$run"
  "$xhelper" changes 960 540 30000 >"$work/t" &
  watcher=$!
  sleep 0.2
  "$glenmoor" /c 2>/dev/null &
  dialog=$!
  wait $watcher || { echo "run $run: no dialog within 30 s"; exit 1; }
  times+=($(cat "$work/t"))
  kill $dialog; wait $dialog 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "glenmoor /c to the dialog on screen (ms), 9 runs: ${times[*]}; median ${sorted[4]}"
