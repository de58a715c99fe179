#!/usr/bin/env bash
# The cost of a live preview in a settings window's pane: the saver drawing into a 725 x 407 window on
# a 1920 x 1080 screen (as xscreensaver's settings window starts it, --root --window-id ID), its CPU
# time over a stretch of wall time once the scene runs, as a share of one core.
#   bench/preview-cost.sh GLENMOOR XHELPER [SECONDS] [EXTRA SWITCHES...]
set -u
glenmoor=$1 xhelper=$2 seconds=${3:-10}
shift 3 2>/dev/null || shift $#
work=$(mktemp -d /tmp/glenmoor-preview-cost-XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
  SDL_AUDIODRIVER=dummy GLENMOOR_MESSAGE_BOXES=stderr
"$xhelper" create 725 407 pane >"$work/pane" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/pane" ] && break; sleep 0.05; done
GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR="$work" "$glenmoor" --root --window-id "$(cat "$work/pane")" "$@" 2>/dev/null &
saver=$!
pids+=($saver)
# Loading is over once the scene moves; give it a bounded while.
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$saver/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks) w0=$(date +%s%3N)
sleep "$seconds"
t1=$(ticks) w1=$(date +%s%3N)
cpu=$(awk -v t=$(( t1 - t0 )) -v hz="$hz" -v w=$(( w1 - w0 )) 'BEGIN { printf "%.2f", t / hz / (w / 1000) }')
fps=$(tail -n "$(( seconds ))" "$work/fps" 2>/dev/null | awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n }')
# What one frame costs the process, all its threads counted.
per_frame=$(awk -v c="$cpu" -v f="${fps:-0}" 'BEGIN { if (f > 0) printf "%.0f", 1000 * c / f; else print "?" }')
echo "preview 725x407 ${*:-(no switches)}: cpu_cores=$cpu fps=${fps:-?} cpu_ms_per_frame=$per_frame over ${seconds} s;" \
     "LP_NUM_THREADS=${LP_NUM_THREADS-(unset)}; load $(cut -d' ' -f1-3 /proc/loadavg)"
