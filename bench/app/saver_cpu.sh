#!/usr/bin/env bash
# CPU use of a running saver: `glenmoor /s` full screen on a virtual X display of WxH, its user and
# system time (all threads) over SECONDS of wall time once the scene runs, as cores; beside it the
# frames per second Mesa's HUD counts (counted, not drawn) over the same stretch, and so the CPU one
# frame costs. Loading is given GLENMOOR_BENCH_WARMUP seconds first (default 4: even under load the
# scene runs by then).
# Usage: bench/app/saver_cpu.sh [BUILD_DIR] [SECONDS] [WxH] [SWITCHES...]   (needs Xvfb)
# The last line is key=value pairs: cpu_cores fps cpu_ms_per_frame seconds size load1.
set -euo pipefail
build=${1:-build} seconds=${2:-20} size=${3:-1280x720}
shift $(($# < 3 ? $# : 3))
source "$(dirname "$0")/virtual-display.sh" "$build" "$size"
export SDL_AUDIODRIVER=dummy
GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR="$work" "$glenmoor" /s "$@" 2>"$work/stderr" &
saver=$!
sleep "${GLENMOOR_BENCH_WARMUP:-4}"
# Fields after the command's name, which may hold blanks: utime and stime are the 12th and 13th.
ticks() { sed 's/.*) //' "/proc/$saver/stat" | awk '{print $12 + $13}'; }
lines() { wc -l <"$work/fps" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
t0=$(ticks) w0=$(date +%s%N) l0=$(lines)
sleep "$seconds"
if ! kill -0 $saver 2>/dev/null; then
  echo "saver_cpu: the saver ended before the measurement did:"
  cat "$work/stderr"
  exit 1
fi
t1=$(ticks) w1=$(date +%s%N) l1=$(lines)
kill $saver
wait $saver 2>/dev/null || true
cpu=$(awk -v t=$((t1 - t0)) -v hz="$hz" -v ns=$((w1 - w0)) 'BEGIN { printf "%.2f", t / hz / (ns / 1e9) }')
# The HUD writes a line per period; the lines written while the CPU was counted.
fps=$(awk -v a="$l0" -v b="$l1" 'NR > a && NR <= b { s += $1; n++ } END { if (n) printf "%.1f", s / n; else print "?" }' \
  "$work/fps" 2>/dev/null || echo "?")
per_frame=$(awk -v c="$cpu" -v f="$fps" 'BEGIN { if (f > 0) printf "%.1f", 1000 * c / f; else print "?" }')
load=$(cut -d' ' -f1 /proc/loadavg)
echo "running saver /s $size ${*:-(no switches)}: $cpu cores, $fps fps, $per_frame ms of CPU per frame over" \
  "$seconds s; LP_NUM_THREADS=${LP_NUM_THREADS-(unset)}; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "cpu_cores=$cpu fps=$fps cpu_ms_per_frame=$per_frame seconds=$seconds size=$size load1=$load"
