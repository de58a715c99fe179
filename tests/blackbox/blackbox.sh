#!/usr/bin/env bash
# One black-box scenario of the real program on its own virtual X display.
#   blackbox.sh SCENARIO GLENMOOR XHELPER
set -u
scenario=$1 glenmoor=$2 xhelper=$3
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

work=$(mktemp -d /tmp/glenmoor-blackbox-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  # A locker's hack is its child, not ours: it goes by its own id.
  for p in $(pgrep -u nobody -f "^$glenmoor" 2>/dev/null); do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($scenario): $*"
  if [ -n "${saver:-}" ]; then
    if kill -0 "$saver" 2>/dev/null; then echo "  the saver ($saver) is running"
    else wait "$saver" 2>/dev/null; echo "  the saver ($saver) ended with status $?"; fi
  fi
  [ -f "$work/saver.err" ] && sed 's/^/  saver: /' "$work/saver.err"
  exit 1
}

# Waits up to $2 seconds for file $1 to have something in it.
wait_file() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ ! -s "$1" ]; do
    [ "$(date +%s)" -gt "$deadline" ] && return 1
    sleep 0.05
  done
}

# A fresh display, a fresh registry and runtime folder; boxes go to stderr, never onto the screen.
# -noreset: a server resets when its last client leaves, and a settings dialog started while it did
# (with several runs in parallel) was seen to find no display.
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
wait_file "$work/display" 30 || { sed 's/^/  Xvfb: /' "$work/xvfb.err"; fail "Xvfb did not start"; }
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" GLENMOOR_MESSAGE_BOXES=stderr
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW

start_saver() {
  "$glenmoor" "$@" >"$work/saver.out" 2>"$work/saver.err" &
  saver=$!
  pids+=($saver)
}
# Waits up to $2 seconds for a window named exactly $1; prints its id.
wait_window() {
  local id="" deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# Sets ms to the milliseconds since the epoch without starting a process: the loops that wait for the
# saver's end poll often, and every process they start takes a share of a small machine from the very
# program they wait for.
now_ms() { local us=${EPOCHREALTIME/[.,]/}; ms=$(( us / 1000 )); }
# Waits up to $2 milliseconds for process $1 to end; sets status to its exit code.
wait_exit() {
  local ms deadline
  now_ms; deadline=$(( ms + $2 ))
  while kill -0 "$1" 2>/dev/null; do
    now_ms; [ "$ms" -gt "$deadline" ] && return 1
    sleep 0.01
  done
  wait "$1"; status=$?
  return 0
}
# The colour at (x, y) of the root window, or of window $3, as #RRGGBB.
pixel() {
  import -window "${3:-root}" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1
}
# Waits up to $4 seconds for the pixel to become $3 (rendering starts after loading).
wait_pixel() {
  local got=""
  for _ in $(seq $(( $4 * 10 ))); do
    got=$(pixel "$1" "$2" "${5:-root}")
    [ "$got" = "$3" ] && return 0
    sleep 0.1
  done
  echo "pixel ($1,$2) is $got, wanted $3"
  return 1
}
# Waits up to $3 seconds for the saver to draw at (x, y) of the root window or of window $4: anything
# but black (the world's scene, or the clear colour where the world is missing).
wait_drawn() {
  local got=""
  for _ in $(seq $(( $3 * 10 ))); do
    got=$(pixel "$1" "$2" "${4:-root}")
    [ -n "$got" ] && [ "$got" != "#000000" ] && return 0
    sleep 0.1
  done
  echo "pixel ($1,$2) is ${got:-unreadable}, wanted a drawn frame"
  return 1
}
drawn() { local got; got=$(pixel "$1" "$2" "${3:-root}"); [ -n "$got" ] && [ "$got" != "#000000" ]; }
# Waits up to $3 seconds until the scene runs at (x, y) of the root window or of window $4: drawn, and
# three looks 0.2 s apart each unlike the one before (the window's first picture and the loading screen
# after it make only one such change, and the loading screen then stands still).
wait_running() {
  local look prev="" older="" deadline=$(( $(date +%s) + $3 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    look=$(import -window "${4:-root}" -crop "64x64+$(( $1 - 32 ))+$(( $2 - 32 ))" -depth 8 rgb:- 2>/dev/null | md5sum)
    [ -n "$older" ] && [ "$look" != "$prev" ] && [ "$prev" != "$older" ] && drawn "$1" "$2" "${4:-root}" && return 0
    older=$prev prev=$look
    sleep 0.2
  done
  echo "nothing moves at ($1,$2)"
  return 1
}

# Maps another program's window W x H named NAME (a locker's, a settings window's) and sets `window` to
# its id and `helper` to the process that keeps it.
other_window() {
  "$xhelper" create "$1" "$2" "$3" >"$work/$3" &
  helper=$!
  pids+=($helper)
  wait_file "$work/$3" 30
  window=$(cat "$work/$3")
  [ -n "$window" ] || fail "no $3 window"
}
# An unprivileged user for the lockers, with a home and a runtime folder of its own in the scratch folder.
as_user() {
  user=nobody
  id "$user" >/dev/null 2>&1 || { echo "skipped: no user $user"; exit 77; }
  home="$work/home"
  mkdir -p "$home/.config" "$home/run"
  chmod 755 "$work"
  chown -R "$user" "$home"
  command -v runuser >/dev/null || { echo "skipped: runuser missing"; exit 77; }
}
user_cmd() { runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"; }
# Starts a program as the user; user_pid is the program itself (not runuser), so cleanup reaches it.
# The sanitizers' settings go along (scripts/sanitize.sh): without them a locker's hack would unload the
# GL driver before its leak check, report the driver's memory as leaks of an unknown module and spend
# seconds symbolizing that report at its exit, where its exit status is the locker's to see, not ours.
start_as_user() {
  local vars=()
  for v in XSECURELOCK_SAVER XSECURELOCK_NO_COMPOSITE XSECURELOCK_BLANK_TIMEOUT \
           ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS LD_PRELOAD; do
    [ -n "${!v:-}" ] && vars+=("$v=${!v}")
  done
  runuser -u "$user" -- env -i HOME="$home" DISPLAY="$DISPLAY" \
    PATH=/usr/bin:/bin XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" SDL_AUDIODRIVER=dummy \
    GLENMOOR_MESSAGE_BOXES=stderr "${vars[@]}" sh -c 'echo $$ >"$0"; exec "$@"' "$home/user.pid" "$@" \
    >"$work/locker.out" 2>"$work/saver.err" &
  wait_file "$home/user.pid" 30
  user_pid=$(cat "$home/user.pid")
  pids+=("$user_pid")
  rm -f "$home/user.pid"
}
# The user's glenmoor processes that still run (an exited one whose parent went first may stay a zombie
# until the system's first process reaps it, which in a container can be never).
# Only this build's program counts: other runs on the machine may use the same user at the same time.
# Threads of the saver that Mesa names for its GL submission thread, and for its rasteriser.
submission_threads() { cat /proc/"$saver"/task/*/comm 2>/dev/null | grep -c ':gl0$'; }
rasteriser_threads() { cat /proc/"$saver"/task/*/comm 2>/dev/null | grep -c '^llvmpipe-'; }
still_running() {
  ps -u "$user" -o pid=,stat=,args= | awk -v g="$glenmoor" '$2 !~ /^Z/ && $3 == g'
}
# Waits up to $2 milliseconds until process $1 (not our child) has ended: gone, or a zombie.
gone() {
  local ms deadline stat
  now_ms; deadline=$(( ms + $2 ))
  # The state follows the parenthesised name in /proc/PID/stat.
  while { read -r stat <"/proc/$1/stat"; } 2>/dev/null && stat=${stat##*') '} && [ "${stat%% *}" != Z ]; do
    now_ms; [ "$ms" -gt "$deadline" ] && return 1
    sleep 0.005
  done
  return 0
}
# Whether window $1 shows a whole picture: a textured scene has thousands of colours, and no one colour
# (a clear colour, black, the white of lost textures) covers a quarter of it. Says what it saw when not.
intact() {
  import -window "$1" -depth 8 "$work/picture.png" 2>/dev/null || { echo "no picture of the window"; return 1; }
  local colours dominant
  colours=$(identify -format %k "$work/picture.png")
  dominant=$(convert "$work/picture.png" -format %c histogram:info:- | sort -rn | head -1 |
             awk -v total="$(identify -format '%[fx:w*h]' "$work/picture.png")" '{printf "%d", 100 * $1 / total}')
  [ "$colours" -gt 5000 ] && [ "$dominant" -lt 25 ] && return 0
  echo "$colours colours, the commonest covers ${dominant}%"
  return 1
}

case $scenario in
test-window)
  start_saver /t
  win=$(wait_window "Rillstone SS" 30) || fail "no test window"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" = 600 ] && [ "$HEIGHT" = 400 ] || fail "window is ${WIDTH}x${HEIGHT}"
  wait_drawn 350 250 10 || fail "nothing drawn in the test window"
  xdotool mousemove 300 200 click 1 click 3 key a key Escape key space
  sleep 0.5
  kill -0 "$saver" 2>/dev/null || fail "keys or clicks ended the test window"
  "$xhelper" close "$win"
  wait_exit "$saver" 3000 || fail "closing did not end the test window"
  [ "$status" = 0 ] || fail "exit status $status"
  ;;
sound)
  # Heard through SDL's disk driver; the library's file, if it ever had one, would be in TMPDIR.
  export SDL_AUDIODRIVER=disk TMPDIR="$work/tmp"
  mkdir -p "$TMPDIR"
  loaded() { grep -q "memfd:glenmoor-audio" "/proc/$1/maps" 2>/dev/null; }
  grows() { local a b; a=$(stat -c %s "$1" 2>/dev/null || echo 0); sleep 0.5; b=$(stat -c %s "$1" 2>/dev/null || echo 0); [ "$b" -gt "$a" ]; }
  no_files_left() { [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: left in TMPDIR: $(ls -A "$TMPDIR")"; }
  for n in 1 2; do
    "$xhelper" create 320 240 locker$n >"$work/foreign$n" &
    pids+=($!)
  done
  wait_file "$work/foreign1" 30 && wait_file "$work/foreign2" 30 || fail "no foreign windows"
  # Side by side, so that each can be looked at.
  xdotool windowmove "$(cat "$work/foreign2")" 400 300
  # Two savers at once, as a locker starts one per monitor: exactly one of them is heard.
  declare -A by
  for n in 1 2; do
    SDL_DISKAUDIOFILE="$work/heard$n.raw" start_saver -window-id "$(cat "$work/foreign$n")"
    by[$n]=$saver
  done
  for n in 1 2; do wait_running 160 120 20 "$(cat "$work/foreign$n")" || fail "saver $n got no frames"; done
  # Both draw, so both have asked for the sound already; the one that got it loads the library once
  # its scene is loaded.
  for _ in $(seq 200); do loaded "${by[1]}" || loaded "${by[2]}" && break; sleep 0.1; done
  holder=""; silent=""
  for n in 1 2; do
    if loaded "${by[$n]}"; then holder=$n; else silent=$n; fi
  done
  [ -n "$holder" ] && [ -n "$silent" ] || fail "not exactly one saver loaded the audio library"
  grows "$work/heard$holder.raw" || fail "saver $holder loaded the library but is not heard"
  [ ! -e "$work/heard$silent.raw" ] || fail "saver $silent opened an audio device too"
  no_files_left "while playing"
  # The one heard is killed outright: the next start is heard, not silenced by the lock it held.
  kill -9 "${by[$holder]}"
  kill -TERM "${by[$silent]}"
  saver=${by[$silent]}
  wait_exit "$saver" 3000 || fail "SIGTERM did not end the silent saver"
  SDL_DISKAUDIOFILE="$work/heard3.raw" start_saver -window-id "$(cat "$work/foreign1")"
  wait_running 160 120 20 "$(cat "$work/foreign1")" || fail "the saver after a killed one got no frames"
  for _ in $(seq 200); do loaded "$saver" && break; sleep 0.1; done
  loaded "$saver" && grows "$work/heard3.raw" || fail "the saver after a killed one is not heard"
  kill -TERM "$saver"
  wait_exit "$saver" 3000 || fail "SIGTERM did not end the saver"
  [ "$status" = 0 ] || fail "exit status $status after SIGTERM"
  no_files_left "after SIGTERM"
  # A normal end: a key.
  SDL_DISKAUDIOFILE="$work/heard4.raw" start_saver /s
  wait_running 400 300 20 || fail "the full-screen scene does not run"
  for _ in $(seq 200); do loaded "$saver" && break; sleep 0.1; done
  loaded "$saver" || fail "the full-screen saver is not heard"
  xdotool key b
  wait_exit "$saver" 10000 || fail "a key did not end the saver"
  [ "$status" = 0 ] || fail "exit status $status after a key"
  no_files_left "after a key"
  # No sound device: the saver runs on in silence and says so in one line, never in a box.
  SDL_AUDIODRIVER=glenmoor-no-such-driver start_saver -window-id "$(cat "$work/foreign2")"
  wait_running 160 120 20 "$(cat "$work/foreign2")" || fail "without a sound device the saver does not run"
  # Sound starts once loading is done, and the loading screen moves too.
  for _ in $(seq 200); do grep -q "no sound output" "$work/saver.err" && break; sleep 0.1; done
  sleep 0.5
  kill -0 "$saver" 2>/dev/null || fail "the saver without a sound device ended by itself"
  kill -TERM "$saver"
  wait_exit "$saver" 3000 || fail "SIGTERM did not end the saver without sound"
  [ "$(grep -c "no sound output" "$work/saver.err")" = 1 ] || fail "no single line about the missing sound device"
  ! grep -q "Warning!\|Error!" "$work/saver.err" || fail "a box was shown"
  ;;
hide-show)
  # Hidden, the window loses the device; shown again, the device is reset and the scene goes on.
  start_saver /t
  win=$(wait_window "Rillstone SS" 30) || fail "no test window"
  wait_running 300 200 20 "$win" || fail "the scene does not run in the test window"
  for round in 1 2 3 4; do
    xdotool windowunmap --sync "$win" || fail "(round $round) the window could not be hidden"
    sleep 0.5
    kill -0 "$saver" 2>/dev/null || fail "(round $round) the saver ended while its window was hidden"
    xdotool windowmap --sync "$win" || fail "(round $round) the window could not be shown"
    wait_running 300 200 20 "$win" || fail "(round $round) the scene does not run after the window came back"
    why=$(intact "$win") || fail "(round $round) the picture is not whole: $why"
  done
  "$xhelper" close "$win"
  wait_exit "$saver" 3000 || fail "closing did not end the test window"
  [ "$status" = 0 ] || fail "exit status $status"
  ;;
full-screen)
  start_saver /s
  wait_window "Rillstone SS" 30 >/dev/null || fail "no saver window"
  wait_running 400 300 20 || fail "the scene does not run on the screen"
  drawn 0 0 && drawn 799 599 || fail "the screen is not covered"
  # The GL calls are executed on the driver's thread, not the saver's.
  if [ "$(rasteriser_threads)" -gt 0 ]; then
    [ "$(submission_threads)" -eq 1 ] || fail "the full-screen saver has $(submission_threads) GL submission threads"
  fi
  kill -USR1 "$saver"
  sleep 0.3
  kill -0 "$saver" 2>/dev/null || fail "SIGUSR1 ended the saver"
  xdotool key b
  wait_exit "$saver" 10000 || fail "a key did not end the saver"
  [ "$status" = 0 ] || fail "exit status $status"
  ;;
second-instance)
  start_saver /s
  wait_window "Rillstone SS" 30 >/dev/null || fail "no saver window"
  first=$saver
  start=$(date +%s%3N)
  if ! timeout 30 "$glenmoor" /s 2>>"$work/saver.err"; then
    kill -0 "$first" 2>/dev/null && state="still running" || state="gone"
    fail "the second start failed or kept running (the first saver is $state)"
  fi
  took=$(( $(date +%s%3N) - start ))
  [ "$(xdotool search --name '^Rillstone SS$' | wc -l)" = 1 ] || fail "the second start made a window"
  [ "$took" -lt 5000 ] || fail "the second start took ${took} ms"
  echo "second start ended after ${took} ms"
  kill -0 "$first" 2>/dev/null || fail "the first saver ended"
  wait_running 400 300 20 || fail "the first saver's scene does not run"
  xdotool key b
  wait_exit "$first" 10000 || fail "a key did not end the first saver"
  ;;
sigterm-while-loading)
  # How long this machine takes, now, from a start to a running scene: the yardstick of the bound.
  begun=$(date +%s%3N)
  start_saver /s
  wait_running 400 300 30 || fail "the scene does not run on the screen"
  loaded=$(( $(date +%s%3N) - begun ))
  kill -TERM "$saver"
  wait_exit "$saver" 10000 || fail "SIGTERM did not end the running saver"
  # SIGTERM 0.2 s after the start lands while the saver makes its device or loads. Timed from the
  # signal to the reaped exit; a saver that waited for loading to end would take most of the
  # yardstick, one that answers during loading takes a small part of it.
  start_saver /s
  sleep 0.2
  kill -0 "$saver" 2>/dev/null || fail "the saver ended before the signal"
  ( sleep 30; kill -9 "$saver" ) >/dev/null 2>&1 &
  pids+=($!)
  sent=$(date +%s%3N)
  kill -TERM "$saver"
  wait "$saver"; status=$?
  took=$(( $(date +%s%3N) - sent ))
  [ "$status" = 0 ] || fail "exit status $status after SIGTERM during loading"
  echo "start to running scene: ${loaded} ms; SIGTERM 0.2 s after the start to exit: ${took} ms"
  [ "$took" -lt $(( loaded / 3 )) ] || fail "SIGTERM during loading took ${took} ms (bound: a third of ${loaded} ms)"
  ;;
two-at-once)
  # A start while another saver holds the display's instance role makes no window and ends.
  lock="$XDG_RUNTIME_DIR/glenmoor-instance-$(printf '%s' "$DISPLAY" | tr -c 'A-Za-z0-9._-' '_').lock"
  exec 9>"$lock"
  flock -n 9 || fail "could not take the instance role's lock"
  start_saver /s
  wait_exit "$saver" 20000 || fail "a start while the role was held kept running"
  [ -z "$(xdotool search --name '^Rillstone SS$' 2>/dev/null)" ] || fail "a start while the role was held made a window"
  exec 9>&-
  # Two full-screen starts at the same moment: exactly one runs, every time.
  for trial in 1 2 3 4 5; do
    "$glenmoor" /s >>"$work/saver.out" 2>>"$work/saver.err" &
    a=$!
    "$glenmoor" /s >>"$work/saver.out" 2>>"$work/saver.err" &
    b=$!
    pids+=($a $b)
    deadline=$(( $(date +%s) + 30 ))
    while kill -0 "$a" 2>/dev/null && kill -0 "$b" 2>/dev/null; do
      [ "$(date +%s)" -le "$deadline" ] || fail "(trial $trial) both starts kept running"
      sleep 0.05
    done
    kill -0 "$a" 2>/dev/null && { saver=$a; loser=$b; } || { saver=$b; loser=$a; }
    wait "$loser"
    kill -0 "$saver" 2>/dev/null || fail "(trial $trial) neither start runs"
    wait_window "Rillstone SS" 30 >/dev/null || fail "(trial $trial) no saver window"
    sleep 0.3
    [ "$(xdotool search --name '^Rillstone SS$' | wc -l)" = 1 ] || fail "(trial $trial) two saver windows"
    kill -9 "$saver"
    wait "$saver" 2>/dev/null
    for _ in $(seq 100); do [ -z "$(xdotool search --name '^Rillstone SS$' 2>/dev/null)" ] && break; sleep 0.05; done
  done
  ;;
display-vanishes)
  # The X server going away ends the saver at once, and with success.
  start_saver /t
  wait_window "Rillstone SS" 30 >/dev/null || fail "no test window"
  wait_drawn 350 250 20 || fail "nothing drawn in the test window"
  start=$(date +%s%3N)
  kill -9 "${pids[0]}"
  wait_exit "$saver" 5000 || fail "the saver outlived its display"
  [ "$status" = 0 ] || fail "exit status $status after the display went away"
  echo "display gone to exit: $(( $(date +%s%3N) - start )) ms"
  ;;
foreign-window)
  other_window 320 240 locker
  foreign=$window
  registry="$XDG_CONFIG_HOME/glenmoor/registry.reg"
  # Once in xscreensaver's style (hex in the environment), once in xsecurelock's (-window-id, decimal),
  # and once ended by SIGHUP (a closed terminal or session), which ends it as SIGTERM does.
  for style in env arg hup; do
    signal=TERM
    if [ $style = env ]; then
      XSCREENSAVER_WINDOW=$(printf '0x%x' "$foreign") start_saver -root
    else
      start_saver -window-id "$foreign"
    fi
    [ $style = hup ] && signal=HUP
    wait_running 160 120 20 "$foreign" || fail "($style) the foreign window got no frames"
    [ -z "$(xdotool search --name '^Rillstone SS$' 2>/dev/null)" ] || fail "($style) the saver opened a window"
    before=$(stat -c %Y:%s "$registry" 2>/dev/null)
    start=$(date +%s%3N)
    kill -$signal "$saver"
    wait_exit "$saver" 2000 || fail "($style) SIG$signal did not end the saver"
    took=$(( $(date +%s%3N) - start ))
    [ "$status" = 0 ] || fail "($style) exit status $status"
    [ "$(stat -c %Y:%s "$registry" 2>/dev/null)" = "$before" ] || fail "($style) the registry file changed"
    echo "($style) SIG$signal to exit: ${took} ms"
    ls "${TMPDIR:-/tmp}" | grep -q "^glenmoor-.*-$saver" && fail "($style) a temporary file was left"
  done
  ;;
foreign-box)
  # An error box over a locker's window would wait for a click nobody can give: it goes to stderr.
  "$xhelper" create 320 240 locker >"$work/foreign" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/foreign" ] && break; sleep 0.05; done
  unset GLENMOOR_MESSAGE_BOXES
  # A GL too old for the device makes the start-up's error box.
  MESA_GL_VERSION_OVERRIDE=2.1 start_saver -window-id "$(cat "$work/foreign")"
  wait_exit "$saver" 10000 || fail "the saver waits on a box nobody can see"
  [ -z "$(xdotool search --name '^Error!$' 2>/dev/null)" ] || fail "a box was shown"
  grep -q "Error!: Could not initialize" "$work/saver.err" || fail "the box's text is not on stderr"
  ;;
foreign-vanishes)
  other_window 320 240 locker
  start_saver -window-id "$window"
  wait_running 160 120 20 "$window" || fail "the foreign window got no frames"
  kill -9 "$helper"
  wait_exit "$saver" 5000 || fail "the saver kept running without its window"
  [ "$status" -lt 128 ] || fail "the saver died of signal $(( status - 128 ))"
  ;;
preview)
  other_window 200 150 settings
  parent=$window
  start_saver /p "$parent"
  # The child covers its parent: the picture at its natural size at the top left, black beside it.
  wait_pixel 190 140 "#000000" 10 || fail "no preview window in the parent"
  for _ in $(seq 50); do [ "$(pixel 20 20)" != "#000000" ] && break; sleep 0.1; done
  got=$(pixel 20 20)
  [ "$got" != "#000000" ] && [ "$got" != "#FFFFFF" ] || fail "the preview picture is missing ($got)"
  xdotool mousemove 20 20 click 1 key a
  sleep 0.3
  kill -0 "$saver" 2>/dev/null || fail "input ended the preview"
  kill -9 "$helper"
  wait_exit "$saver" 5000 || fail "the preview outlived its parent"
  [ "$status" -lt 128 ] || fail "the preview died of signal $(( status - 128 ))"
  # A window number that names no window ends the program at once.
  start=$(date +%s%3N)
  timeout 30 "$glenmoor" /p 12345 2>>"$work/saver.err"
  [ $(( $(date +%s%3N) - start )) -lt 5000 ] || fail "a preview of no window did not end"
  ;;
xscreensaver)
  # The real daemon, as an unprivileged user (it refuses to start hacks as root), with Glenmoor as its
  # only hack: -activate shows the forest, -deactivate ends the hack, nothing is left running. The hack
  # runs at the scenario's own priority, as every other scenario's saver does, not the daemon's default
  # of nice 10: its bounds (frames within seconds, the end within 5 s) are held against our program,
  # not against whatever else loads the machine (on a loaded machine the instrumented hack, at nice 10,
  # at times took longer than that to end).
  command -v xscreensaver >/dev/null || { echo "skipped: xscreensaver missing"; exit 77; }
  as_user
  cat >"$home/.xscreensaver" <<CONFIG
mode:		one
selected:	0
programs:	"Glenmoor"  $glenmoor --root \\n
lock:		False
fade:		False
unfade:		False
splash:		False
timeout:	1:00:00
dpmsEnabled:	False
nice:		0
CONFIG
  chown "$user" "$home/.xscreensaver"
  start_as_user xscreensaver -no-splash
  locker=$user_pid
  # The daemon answers commands once it has set itself up.
  deadline=$(( $(date +%s) + 20 ))
  until user_cmd xscreensaver-command -time >/dev/null 2>&1; do
    [ "$(date +%s)" -le "$deadline" ] || fail "xscreensaver does not answer"
    sleep 0.1
  done
  # The command returns only once the daemon has answered: the clock runs from before it is sent.
  "$xhelper" drawn 400 300 20000 >"$work/drawn" &
  watcher=$!
  user_cmd xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
  wait "$watcher" || fail "nothing was drawn 20 s after -activate"
  drawn_ms=$(cat "$work/drawn")
  hack=$(pgrep -u "$user" -f "^$glenmoor --root\$" | head -1)
  [ -n "$hack" ] || fail "xscreensaver started no glenmoor"
  saver=$hack
  wait_running 400 300 20 || fail "the forest does not run"
  # The times are reported, not held to a goal: bench/lockers.sh measures them on a quiet machine.
  echo "-activate to the first drawn frame: ${drawn_ms} ms"
  # Past the loading screen, so that what is timed is the end of a running scene (an end asked for
  # while loading is answered between the loading steps). Nothing below waits on this for its verdict.
  sleep 2
  start=$(date +%s%3N)
  user_cmd xscreensaver-command -deactivate >/dev/null &
  command=$!
  gone "$hack" 5000 || fail "the hack still runs 5 s after -deactivate"
  took=$(( $(date +%s%3N) - start ))
  wait "$command" || fail "xscreensaver-command -deactivate failed"
  echo "-deactivate to the hack's exit: ${took} ms"
  [ -z "$(still_running)" ] || fail "a glenmoor process is left: $(still_running)"
  ;;
xsecurelock)
  command -v xsecurelock >/dev/null || { echo "skipped: xsecurelock missing"; exit 77; }
  as_user
  XSECURELOCK_SAVER=$glenmoor XSECURELOCK_NO_COMPOSITE=1 XSECURELOCK_BLANK_TIMEOUT=-1 start_as_user xsecurelock
  locker=$user_pid
  "$xhelper" drawn 400 300 20000 >/dev/null || fail "nothing was drawn under xsecurelock"
  hack=""
  for _ in $(seq 100); do hack=$(pgrep -u "$user" -f "^$glenmoor( |$)" | head -1); [ -n "$hack" ] && break; sleep 0.1; done
  [ -n "$hack" ] || fail "xsecurelock started no glenmoor"
  saver=$hack
  wait_running 400 300 20 || fail "the forest does not run under xsecurelock"
  # The locker ends its savers when it goes away (it may have started more than one by then).
  kill -TERM "$locker"
  deadline=$(( $(date +%s%3N) + 5000 ))
  while [ -n "$(still_running)" ]; do
    [ "$(date +%s%3N)" -le "$deadline" ] || fail "a glenmoor process outlived xsecurelock by 5 s: $(still_running)"
    sleep 0.01
  done
  ;;
preview-pane)
  # A settings window's preview pane: a small foreign window, drawn at its own size.
  other_window 362 203 pane
  pane=$window
  # A thread count the user chose stands.
  LP_NUM_THREADS=2 start_saver --root --window-id "$pane"
  wait_running 181 101 20 "$pane" || fail "the pane got no frames with LP_NUM_THREADS=2"
  chosen=$(rasteriser_threads)
  kill -TERM "$saver"
  wait_exit "$saver" 2000 || fail "SIGTERM did not end the preview"
  start_saver --root --window-id "$pane"
  wait_running 181 101 20 "$pane" || fail "the pane got no frames"
  [ -z "$(xdotool search --name '^Rillstone SS$' 2>/dev/null)" ] || fail "the saver opened a window"
  # Otherwise the pane's frames are rasterised on the saver's own thread, none handed out to others.
  if [ "$chosen" -gt 0 ]; then
    [ "$chosen" -eq 2 ] || fail "LP_NUM_THREADS=2 gave $chosen rasteriser threads"
    [ "$(rasteriser_threads)" -eq 0 ] || fail "the pane runs $(rasteriser_threads) rasteriser threads"
    [ "$(submission_threads)" -eq 0 ] || fail "the pane runs its GL calls on a thread of the driver's"
  else
    echo "no rasteriser threads to count: the GL driver is not llvmpipe"
  fi
  kill -TERM "$saver"
  wait_exit "$saver" 2000 || fail "SIGTERM did not end the preview"
  # A /p preview keeps its still picture unless asked for the scene.
  start_saver /p "$pane" --live-preview
  wait_running 181 101 20 "$pane" || fail "--live-preview drew no scene in the pane"
  kill -TERM "$saver"
  wait_exit "$saver" 2000 || fail "SIGTERM did not end the live preview"
  ;;
no-switch-window)
  # A locker that only names its window in the environment: the saver draws there, no dialog opens.
  other_window 320 240 locker
  foreign=$window
  XSCREENSAVER_WINDOW=$foreign start_saver
  wait_running 160 120 20 "$foreign" || fail "the window named in XSCREENSAVER_WINDOW got no frames"
  kill -TERM "$saver"
  wait_exit "$saver" 2000 || fail "SIGTERM did not end the saver"
  ;;
settings)
  title="Lindmoos 3D Bildschirmschoner Konfiguration"
  registry="$XDG_CONFIG_HOME/glenmoor/registry.reg"
  golden="$(dirname "$0")/../golden/settings/config_dialog.png"
  # Clicks the centre of a rectangle given in dialog units (x, y, width, height) of window $1; the
  # units follow from the window's size, which is the template's 350 x 223 units.
  click_units() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local bx=$(( (4 * WIDTH + 175) / 350 )) by=$(( (8 * HEIGHT + 111) / 223 ))
    xdotool mousemove $(( X + ((2 * $2 + $4) * bx + 4) / 8 )) $(( Y + ((2 * $3 + $5) * by + 8) / 16 )) click 1
  }
  open_dialog() {
    local begin
    begin=$(date +%s%3N)
    start_saver /c
    win=$(wait_window "$title" 20) || fail "no configuration dialog"
    for _ in $(seq 200); do xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && break; sleep 0.01; done
    shown=$(( $(date +%s%3N) - begin ))
    # Mapped is not yet drawn: give it a moment before looking or clicking.
    sleep 0.3
  }

  # Without a display there is nothing to show: one line says so.
  env -u DISPLAY "$glenmoor" /c >"$work/alone.out" 2>"$work/alone.err"
  status=$?
  [ "$status" = 1 ] || fail "without a display /c ended with status $status"
  [ "$(wc -l <"$work/alone.err")" = 1 ] || fail "without a display /c said: $(cat "$work/alone.err")"

  open_dialog
  echo "dialog mapped after $shown ms"
  # Drawn is when two looks a moment apart agree.
  for _ in $(seq 50); do
    import -window "$win" "$work/dialog.png" 2>/dev/null
    sleep 0.1
    import -window "$win" "$work/again.png" 2>/dev/null
    [ -s "$work/dialog.png" ] && [ "$(compare -metric AE "$work/dialog.png" "$work/again.png" null: 2>&1)" = 0 ] && break
  done
  [ -s "$work/dialog.png" ] || fail "no screenshot of the dialog"
  if [ -n "${GLENMOOR_UPDATE_GOLDENS:-}" ]; then
    mkdir -p "$(dirname "$golden")"
    cp "$work/dialog.png" "$golden"
  fi
  [ "$(identify -format %wx%h "$work/dialog.png")" = "$(identify -format %wx%h "$golden")" ] ||
    fail "the dialog is $(identify -format %wx%h "$work/dialog.png"), the golden $(identify -format %wx%h "$golden")"
  # Fonts may be drawn slightly differently from machine to machine: the edges of a few letters may
  # differ (at most 1 pixel in 500), not a control's place or size.
  differ=$(compare -metric AE -fuzz 10% "$work/dialog.png" "$golden" null: 2>&1)
  pixels=$(identify -format '%[fx:w*h]' "$golden")
  echo "$differ of $pixels pixels differ from the golden"
  [ "$differ" -le $(( pixels / 500 )) ] || {
    cp "$work/dialog.png" "/tmp/glenmoor-settings-dialog-$$.png"
    fail "$differ of $pixels pixels differ from the golden (shot kept in /tmp/glenmoor-settings-dialog-$$.png)"
  }
  # While it is open, another configure start and a saver start end at once without a window.
  for switch in /c /s; do
    begin=$(date +%s%3N)
    timeout 30 "$glenmoor" $switch 2>>"$work/saver.err" || fail "a second $switch failed or kept running"
    took=$(( $(date +%s%3N) - begin ))
    [ "$took" -lt 5000 ] || fail "a second $switch took $took ms"
    echo "$switch beside the dialog ended after $took ms"
  done
  [ "$(xdotool search --name "^$title\$" | wc -l)" = 1 ] || fail "a second dialog opened"
  [ -z "$(xdotool search --name '^Rillstone SS$' 2>/dev/null)" ] || fail "a saver window opened beside the dialog"

  # OK stores what is shown: the defaults, with the frame rate turned on and the volume pushed to 100.
  click_units "$win" 241 107 94 10
  click_units "$win" 68 61 128 13
  xdotool key End
  click_units "$win" 214 203 59 13
  wait_exit "$saver" 5000 || fail "OK did not end the dialog"
  [ "$status" = 0 ] || fail "OK: exit status $status"
  grep -q '"ShowFPS"=dword:00000002' "$registry" || fail "OK did not store the frame rate: $(cat "$registry")"
  grep -q '"MusicVolume"=dword:00000064' "$registry" || fail "OK did not store the volume: $(cat "$registry")"
  grep -q '"GmCntrl"=dword:00000064' "$registry" || fail "OK did not store the gamma: $(cat "$registry")"
  grep -q '"UseMoreGrass"=dword:00000002' "$registry" || fail "OK did not store the grass: $(cat "$registry")"

  # Enter with the focus on a check box is OK too: the frame rate goes off again.
  open_dialog
  click_units "$win" 241 107 94 10
  xdotool key Return
  wait_exit "$saver" 5000 || fail "Enter did not end the dialog"
  grep -q '"ShowFPS"=dword:00000001' "$registry" || fail "Enter did not store the frame rate: $(cat "$registry")"

  # The About box opens over the dialog and Esc closes it alone.
  open_dialog
  click_units "$win" 278 179 59 13
  about=$(wait_window "$(printf '\xc3\x9c')ber" 10) || fail "no About box"
  # The window manager is told: a close box on the dialog, none on the About box (MWM function bit 0x20).
  close_box() {
    local functions
    functions=$(xprop -id "$1" _MOTIF_WM_HINTS | awk -F'[=,]' '{ gsub(/ /, "", $3); print $3 }')
    [ -n "$functions" ] && (( functions & 0x20 )) && echo yes || echo no
  }
  [ "$(close_box "$win")" = yes ] || fail "the dialog asks for no close box: $(xprop -id "$win" _MOTIF_WM_HINTS)"
  [ "$(close_box "$about")" = no ] || fail "the About box asks for a close box: $(xprop -id "$about" _MOTIF_WM_HINTS)"
  xdotool key Escape
  for _ in $(seq 100); do [ -z "$(xdotool search --name "^$(printf '\xc3\x9c')ber\$" 2>/dev/null)" ] && break; sleep 0.05; done
  [ -z "$(xdotool search --name "^$(printf '\xc3\x9c')ber\$" 2>/dev/null)" ] || fail "Esc did not close the About box"
  kill -0 "$saver" 2>/dev/null || fail "closing the About box ended the dialog"
  click_units "$win" 278 203 59 13
  wait_exit "$saver" 5000 || fail "Cancel after the About box did not end the dialog"

  # Cancel, Esc, the close box and SIGTERM leave the file as it was, byte for byte, whatever was changed.
  cp "$registry" "$work/stored.reg"
  for ending in cancel escape close signal; do
    open_dialog
    click_units "$win" 241 121 93 10
    case $ending in
      cancel) click_units "$win" 278 203 59 13 ;;
      escape) xdotool key Escape ;;
      close) "$xhelper" close "$win" ;;
      signal) kill -TERM "$saver" ;;
    esac
    wait_exit "$saver" 5000 || fail "$ending did not end the dialog"
    [ "$status" = 0 ] || fail "$ending: exit status $status"
    cmp -s "$registry" "$work/stored.reg" || fail "$ending changed the registry file"
  done
  ;;
*)
  fail "unknown scenario"
  ;;
esac
# Under the sanitizers a report fails the scenario even where no exit status shows it: a locker's hack
# ends as the locker's child, and a saver whose window vanished may end with any status below 128.
if grep -q -E '^==[0-9]+==ERROR: |runtime error: ' "$work/saver.err" 2>/dev/null; then
  fail "a sanitizer reported an error"
fi
echo "ok: $scenario"
