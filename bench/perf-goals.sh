#!/usr/bin/env bash
# The saver's performance goals, two builds side by side in one run: every measurement is taken of
# the first build and then of the second straight after, round by round, so that a change of the
# machine's load touches both. About five minutes; a benchmark, never a test.
#
#   frame cost    frame_passes at 1280x720 (shots and into the sun, as multiples of a clear-and-
#                 present frame of the same run; its pass table), default threads and 2
#   main thread   its CPU per frame in frame_passes and in --bench; beside it the CPU of the threads
#                 that are neither the main one nor the rasteriser's (a driver's submission thread)
#   start         --bench start_ms, median of 5, on all cores and under taskset -c 0,1
#   heap          --bench allocs_per_frame, and the frame-loop allocation test of the build's suite
#   running saver saver_cpu.sh: `/s` under Xvfb at 1280x720 for 20 s, and with --max-fps 30
#   --render      CPU in zlib and libpng (perf samples) against the wall time of the frames
#   memory        --bench rss_mb, resident after the first scene frame
#
# Usage: bench/perf-goals.sh BEFORE_BUILD AFTER_BUILD [OUT_DIR]
#   Builds made with benchmarks and tests (the default); OUT_DIR keeps every tool's own output
#   (default a new folder in /tmp). FP_ROUNDS (default 2) sets the rounds of frame_passes.
#   Needs Xvfb, taskset and perf.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: bench/perf-goals.sh BEFORE_BUILD AFTER_BUILD [OUT_DIR]" >&2; exit 2; }
declare -A build=([before]=$(cd "$1" && pwd) [after]=$(cd "$2" && pwd))
out=${3:-$(mktemp -d /tmp/glenmoor-perf-goals-XXXXXX)}
mkdir -p "$out"
sides=(before after)
size=1280x720
rounds=${FP_ROUNDS:-2}
declare -A v  # figures by side:name

# The entry point moved from app/ to main/; either build may be from before that.
program() { if [ -x "$1/main/glenmoor" ]; then echo "$1/main/glenmoor"; else echo "$1/app/glenmoor"; fi; }
# A key of the last line of key=value pairs a tool wrote (a shell's note of a killed job may follow
# it); ? when missing.
kv() {
  grep -E '^([a-z_0-9]+=[^ ]* ?)+$' "$1" 2>/dev/null | tail -n 1 | tr ' ' '\n' |
    awk -F= -v k="$2" '$1 == k { print $2; f = 1 } END { if (!f) print "?" }'
}
mean() { printf '%s\n' "$@" | awk '$1 != "?" { s += $1; n++ } END { if (n) printf "%.2f", s / n; else print "?" }'; }
median() { printf '%s\n' "$@" | grep -v '?' | sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "?" }'; }
loads=()
note_load() { loads+=("$(printf "%-16s %4d s  %s" "$1" "$SECONDS" "$(cut -d' ' -f1-3 /proc/loadavg)")"); }

for side in "${sides[@]}"; do
  b=${build[$side]}
  echo "$side: $b ($(git -C "$b/.." log -1 --format='%h %s' 2>/dev/null | cut -c1-90))"
  for tool in "$(program "$b")" "$b/bench/scene/frame_passes"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
  done
done
echo "figures and every tool's output: $out"
note_load start

# --- frame cost and the pass table --------------------------------------------------------------
# The whole round of shots (about 900 s, cuts included) that the tool's default 300 frames cover, in
# 150 frames, and in 75 on 2 threads, where a frame costs several times as much.
for threads in default 2; do
  for round in $(seq "$rounds"); do
    for side in "${sides[@]}"; do
      f=$out/passes.$threads.$side.$round
      if [ $threads = default ]; then env -u LP_NUM_THREADS "${build[$side]}/bench/scene/frame_passes" --size $size --frames 150 --step-ms 6000 >"$f" 2>&1
      else LP_NUM_THREADS=$threads "${build[$side]}/bench/scene/frame_passes" --size $size --frames 75 --step-ms 12000 >"$f" 2>&1; fi
    done
  done
  for side in "${sides[@]}"; do
    for k in sun_x_ref shots_x_ref shots_cpu_ms sun_cpu_ms; do
      v[$side:$k.$threads]=$(mean $(for r in $(seq "$rounds"); do kv "$out/passes.$threads.$side.$r" $k; done))
    done
    # Wall ms of a whole frame: the shots' and the sun's columns of the "whole frame" row.
    for r in $(seq "$rounds"); do
      awk -F'|' '/^whole frame/ { split($2, a, " "); split($3, b, " "); print a[1], b[1] }' "$out/passes.$threads.$side.$r"
    done >"$out/whole.$threads.$side"
    v[$side:sun_fps.$threads]=$(awk '{ s += $2; n++ } END { if (n && s > 0) printf "%.1f", 1000 * n / s; else print "?" }' "$out/whole.$threads.$side")
    v[$side:shots_fps.$threads]=$(awk '{ s += $1; n++ } END { if (n && s > 0) printf "%.1f", 1000 * n / s; else print "?" }' "$out/whole.$threads.$side")
    v[$side:fp_rss_mb.$threads]=$(mean $(for r in $(seq "$rounds"); do
      awk '/^resident/ { printf "%.1f\n", $2 / 1024 }' "$out/passes.$threads.$side.$r"; done))
  done
  note_load "passes($threads)"
done

# --- --bench: frame figures, main-thread CPU, heap, memory --------------------------------------
# CPU ticks of the main thread and of the threads that are neither it nor the rasteriser's.
thread_ticks() {
  local t main=0 other=0 n c
  for t in /proc/$1/task/*; do
    c=$(cat "$t/comm" 2>/dev/null) || continue
    n=$(sed 's/.*) //' "$t/stat" 2>/dev/null | awk '{ print $12 + $13 }') || continue
    if [ "${t##*/}" = "$1" ]; then main=$((main + n))
    elif [[ $c != llvmpipe-* ]]; then other=$((other + n)); fi
  done
  echo "$main $other"
}
for threads in default 2; do
  for side in "${sides[@]}"; do
    f=$out/bench.$threads.$side
    if [ $threads = default ]; then env -u LP_NUM_THREADS "$(program "${build[$side]}")" --bench 6 --size $size --seed 1 >"$f" 2>&1 &
    else LP_NUM_THREADS=$threads "$(program "${build[$side]}")" --bench 6 --size $size --seed 1 >"$f" 2>&1 & fi
    pid=$!
    # A stretch inside the scene frames (the first comes within 2.5 s even under load).
    sleep 2.5
    read -r m0 o0 < <(thread_ticks $pid)
    sleep 3
    read -r m1 o1 < <(thread_ticks $pid)
    wait $pid
    for k in fps frame_ms_median cpu_ms_per_frame allocs_per_frame allocating_frames rss_mb x_reference; do
      v[$side:bench_$k.$threads]=$(kv "$f" $k)
    done
    # The other threads' CPU in proportion to the main thread's, over the same stretch.
    v[$side:bench_other_ms.$threads]=$(awk -v c="${v[$side:bench_cpu_ms_per_frame.$threads]}" -v m=$((m1 - m0)) \
      -v o=$((o1 - o0)) 'BEGIN { if (m > 0 && c != "?") printf "%.2f", c * o / m; else print "?" }')
  done
  note_load "bench($threads)"
done

# --- start to the first scene frame ---------------------------------------------------------------
for cores in all 0,1; do
  for run in 1 2 3 4 5; do
    for side in "${sides[@]}"; do
      f=$out/start.$cores.$side.$run
      if [ $cores = all ]; then "$(program "${build[$side]}")" --bench 1 --size $size --seed 1 >"$f" 2>&1
      else taskset -c $cores "$(program "${build[$side]}")" --bench 1 --size $size --seed 1 >"$f" 2>&1; fi
    done
  done
  for side in "${sides[@]}"; do
    v[$side:start.$cores]=$(median $(for r in 1 2 3 4 5; do kv "$out/start.$cores.$side.$r" start_ms; done))
    v[$side:start_runs.$cores]=$(for r in 1 2 3 4 5; do kv "$out/start.$cores.$side.$r" start_ms; done | tr '\n' ' ')
  done
  note_load "start($cores)"
done

# --- no heap allocation in the frame loop: the build's own test -----------------------------------
for side in "${sides[@]}"; do
  f=$out/alloc-test.$side
  ctest --test-dir "${build[$side]}" -R '^FrameAllocation\.' --output-on-failure >"$f" 2>&1
  if grep -q '100% tests passed, 0 tests failed out of 1' "$f"; then v[$side:alloc_test]=passed
  elif grep -q 'No tests were found' "$f"; then v[$side:alloc_test]=missing
  else v[$side:alloc_test]=failed; fi
done
note_load alloc-test

# --- a running saver -------------------------------------------------------------------------------
for cap in none 30; do
  for side in "${sides[@]}"; do
    f=$out/saver.$cap.$side
    if [ $cap = none ]; then "$here/app/saver_cpu.sh" "${build[$side]}" 20 $size >"$f" 2>&1
    else "$here/app/saver_cpu.sh" "${build[$side]}" 20 $size --max-fps $cap >"$f" 2>&1; fi
    v[$side:saver_cores.$cap]=$(kv "$f" cpu_cores)
    v[$side:saver_fps.$cap]=$(kv "$f" fps)
  done
  note_load "saver($cap)"
done

# --- --render: compressing against drawing ---------------------------------------------------------
frames=40
for side in "${sides[@]}"; do
  d=$out/render.$side
  mkdir -p "$d"
  w0=$(date +%s%N)
  perf record -q -F 997 -e cpu-clock -o "$d/perf.data" -- "$(program "${build[$side]}")" --render "$d/frames" \
    --frames $frames --size $size --seed 1 --step-ms 100 >"$d/log" 2>&1
  w1=$(date +%s%N)
  perf report -i "$d/perf.data" --sort dso -n --stdio >"$d/dso" 2>/dev/null
  rm -rf "$d/frames" "$d/perf.data"
  # Seconds of CPU in the PNG writer against the wall time of the frames (the run less its start).
  read -r v[$side:render_png_s] v[$side:render_frames_s] v[$side:render_png_share] v[$side:render_ms_per_frame] < <(
    awk -v wall=$(((w1 - w0) / 1000000)) -v start="${v[$side:start.all]}" -v n=$frames -v hz=997 '
      $1 ~ /%$/ && $3 ~ /^(libz|libpng)/ { png += $2 }
      END { s = start == "?" ? 0 : start; loop = (wall - s) / 1000
            printf "%.2f %.2f %.2f %.1f\n", png / hz, loop, png / hz / loop, 1000 * loop / n }' "$d/dso")
done
note_load render

# --- the table ----------------------------------------------------------------------------------------
lp=$(nproc)
echo
echo "Passes at $size, default threads ($lp), wall ms per frame and thousands of fragments, mean of $rounds rounds:"
awk -F'|' -v rounds="$rounds" '
  FNR == 1 { side = FILENAME ~ /\.before\./ ? 0 : 1 }
  FNR > 2 && NF == 3 {
    name = $1; sub(/ +$/, "", name); split($2, a, " "); split($3, b, " ")
    if (!(name in seen)) { seen[name] = 1; order[++n] = name }
    shots[name, side] += a[1] / rounds; sun[name, side] += b[1] / rounds; frag[name, side] += b[6] / rounds
    if (b[6] == "") nofrag[name] = 1
  }
  END {
    printf "%-12s %-16s   %-16s   %-17s\n", "", "shots ms", "sun ms", "sun kfrag"
    printf "%-12s %7s %8s   %7s %8s   %8s %8s\n", "pass", "before", "after", "before", "after", "before", "after"
    for (i = 1; i <= n; i++) { p = order[i]
      printf "%-12s %7.2f %8.2f   %7.2f %8.2f", p, shots[p, 0], shots[p, 1], sun[p, 0], sun[p, 1]
      if (p in nofrag) print ""; else printf "   %8.0f %8.0f\n", frag[p, 0], frag[p, 1] }
  }' "$out"/passes.default.before.* "$out"/passes.default.after.*

# A row: goal, target, before, after, and whether each met it (test: an awk condition on x, or -).
met() { awk -v x="$1" "BEGIN { if (x == \"?\" || x == \"\") print \"?\"; else print (($2) ? \"yes\" : \"no\") }"; }
row() {
  local goal=$1 target=$2 test=$4 b=${v[before:$3]:-?} a=${v[after:$3]:-?} m
  if [ "$test" = - ]; then m=-; else m="$(met "$b" "$test")/$(met "$a" "$test")"; fi
  printf "%-46s %-12s %10s %10s  %s\n" "$goal" "$target" "$b" "$a" "$m"
}
echo
printf "%-46s %-12s %10s %10s  %s\n" goal target before after "met? (before/after)"
row "1 sun frame, x reference, default threads" "<= 12" sun_x_ref.default 'x <= 12'
row "1 shots frame, x reference, default threads" "<= 8" shots_x_ref.default 'x <= 8'
row "1 sun fps, default threads" ">= 30" sun_fps.default 'x >= 30'
row "1 shots fps, default threads" "report" shots_fps.default -
row "1 sun frame, x reference, 2 threads" "<= 12" sun_x_ref.2 'x <= 12'
row "1 shots frame, x reference, 2 threads" "<= 8" shots_x_ref.2 'x <= 8'
row "1 sun fps, 2 threads" "report" sun_fps.2 -
row "1 shots fps, 2 threads" "report" shots_fps.2 -
row "2 main-thread CPU ms, shots (frame_passes)" "<= 2" shots_cpu_ms.default 'x <= 2'
row "2 main-thread CPU ms, sun (frame_passes)" "<= 2" sun_cpu_ms.default 'x <= 2'
row "2 main-thread CPU ms (--bench)" "<= 2" bench_cpu_ms_per_frame.default 'x <= 2'
row "2 main-thread CPU ms (--bench), 2 threads" "<= 2" bench_cpu_ms_per_frame.2 'x <= 2'
row "2 other non-rasteriser threads, ms (--bench)" "report" bench_other_ms.default -
row "2 other non-rasteriser threads, ms, 2 threads" "report" bench_other_ms.2 -
row "3 start to first scene frame, ms, all cores" "< 500" start.all 'x < 500'
row "3 start, ms, taskset -c 0,1" "< 1000" start.0,1 'x < 1000'
row "4 allocs per frame (--bench 6 s)" "report" bench_allocs_per_frame.default -
row "4 allocating frames (--bench 6 s)" "report" bench_allocating_frames.default -
row "4 FrameAllocation test (1000 frames, 0 allocs)" "passed" alloc_test 'x == "passed"'
row "5 running /s 1280x720, cores" "report" saver_cores.none -
row "5 running /s 1280x720, fps" "<= 61" saver_fps.none 'x <= 61'
row "5 running /s --max-fps 30, cores" "report" saver_cores.30 -
row "5 running /s --max-fps 30, fps" "<= 31" saver_fps.30 'x <= 31'
row "6 --render: zlib+libpng CPU s" "report" render_png_s -
row "6 --render: frames' wall s ($frames frames)" "report" render_frames_s -
row "6 --render: zlib+libpng share of that wall" "< 0.5" render_png_share 'x < 0.5'
row "6 --render: ms per frame" "report" render_ms_per_frame -
row "7 resident MB after the first frame (--bench)" "< 150" bench_rss_mb.default 'x < 150'
row "7 resident MB, frame_passes end" "report" fp_rss_mb.default -
echo
echo "--bench, default threads: fps ${v[before:bench_fps.default]} -> ${v[after:bench_fps.default]}," \
  "frame median ${v[before:bench_frame_ms_median.default]} -> ${v[after:bench_frame_ms_median.default]} ms," \
  "x reference ${v[before:bench_x_reference.default]} -> ${v[after:bench_x_reference.default]};" \
  "2 threads: fps ${v[before:bench_fps.2]} -> ${v[after:bench_fps.2]}"
echo "start runs (ms), all cores: before ${v[before:start_runs.all]}| after ${v[after:start_runs.all]}"
echo "start runs (ms), taskset -c 0,1: before ${v[before:start_runs.0,1]}| after ${v[after:start_runs.0,1]}"
echo "after each part: seconds since the start, load averages (1, 5, 15 min)"
printf '  %s\n' "${loads[@]}"
