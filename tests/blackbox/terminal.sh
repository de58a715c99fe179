#!/usr/bin/env bash
# What a user meets at a terminal: help and version, malformed switches, a /p without its window,
# --media with a good, a damaged and a missing file, no display, --render into a folder not yet made, and
# the settings switches as a run takes them.
#   terminal.sh GLENMOOR ARCHIVE_TOOL WORLD_ARCHIVE
set -u
glenmoor=$1 tool=$2 world=$3
work=$(mktemp -d /tmp/glenmoor-terminal-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (terminal): $*"; exit 1; }
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" GLENMOOR_MESSAGE_BOXES=stderr
unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY
# Runs the program with a bound on its time; sets status, out (stdout) and err (stderr).
run() {
  timeout 60 "$glenmoor" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  [ "$status" != 124 ] || fail "glenmoor $* still ran after 60 s"
}
# expect STATUS LINES ARGS...: the exit status, and how many lines stderr holds (- for any).
expect() {
  local want=$1 lines=$2; shift 2
  run "$@"
  [ "$status" = "$want" ] || fail "glenmoor $*: status $status, wanted $want (stderr: $err)"
  if [ "$lines" != - ]; then
    [ "$(printf '%s' "$err" | grep -c '')" = "$lines" ] || fail "glenmoor $*: stderr is not $lines line(s): $err"
  fi
}

# Help and version as GNU programs give them: on stdout, status 0, nothing started.
for h in --help -h '/?'; do
  DISPLAY= expect 0 0 "$h"
  for s in /s /t /c /p -root -window-id --render --music --no-music --sfx --no-sfx --volume --fps --no-fps \
           --clock --gamma --more-grass --no-more-grass --exit-on-mouse-move --no-exit-on-mouse-move \
           --max-fps --media --live-preview --version; do
    grep -qe "$s\b" <<<"$out" || fail "$h does not list $s"
  done
  grep -q '/a' <<<"$out" && fail "$h lists /a, which does nothing here"
done
DISPLAY= expect 0 0 --version
[[ "$out" =~ ^glenmoor\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$out'"

# Malformed values: one line naming the switch, status 2, before anything else happens.
while read -r args; do
  # shellcheck disable=SC2086
  DISPLAY=:0 expect 2 1 $args
  grep -qe "${args%%[ =]*}" <<<"$err" || fail "glenmoor $args: the line does not name the switch: $err"
done <<'CASES'
--volume 0
--volume 101
--volume loud
--volume
--gamma 9
--gamma 201
--gamma=1.5
--clock 13
--clock
--max-fps -1
--max-fps 1001
--max-fps fast
--frames 0
--size 10x10
--no-musik
CASES
for p in "/p" "/p abc" "/p 0" "-P 0x10" "/p:"; do
  # shellcheck disable=SC2086
  DISPLAY=:0 expect 2 1 $p
  grep -q '/p needs' <<<"$err" || fail "glenmoor $p: $err"
done

# --media: a missing and a damaged file are refused with the file's name, before any window.
DISPLAY=:0 expect 2 1 --media "$work/none.rar" /s
grep -q "$work/none.rar: No such file" <<<"$err" || fail "missing --media file: $err"
head -c 100000 "$world" >"$work/cut.rar"
DISPLAY=:0 expect 2 1 --media "$work/cut.rar" /s
grep -q "$work/cut.rar: damaged archive" <<<"$err" || fail "cut --media file: $err"
cp "$world" "$work/flipped.rar"
size=$(stat -c %s "$world")
printf '\xff\xff\xff\xff' | dd of="$work/flipped.rar" bs=1 seek=$(( size / 2 )) conv=notrunc status=none
DISPLAY=:0 expect 2 1 --media "$work/flipped.rar" /s
grep -q "$work/flipped.rar: damaged archive" <<<"$err" || fail "damaged --media file: $err"
DISPLAY=:0 expect 2 1 --media /etc/hostname /s
grep -q "not a RAR archive" <<<"$err" || fail "--media of a text file: $err"
# A FIFO is refused at once, not waited on (run gives up after 60 s).
mkfifo "$work/fifo.rar"
DISPLAY=:0 expect 2 1 --media "$work/fifo.rar" /s
grep -q "$work/fifo.rar: not a regular file" <<<"$err" || fail "--media of a FIFO: $err"

# Without a display every mode but --render says so in one line and ends with status 1.
for mode in /s /t -root /c "/p 77" ""; do
  # shellcheck disable=SC2086
  DISPLAY= expect 1 1 $mode
  grep -q 'no display could be opened' <<<"$err" || fail "glenmoor $mode without DISPLAY: $err"
  # shellcheck disable=SC2086
  DISPLAY=:4242 expect 1 1 $mode
  grep -q 'no display could be opened' <<<"$err" || fail "glenmoor $mode with a display that does not answer: $err"
done

# --render makes the folder and its parents; the same world from a file draws the same frame, and a
# world packed from edited files draws its own.
render() { DISPLAY= expect 0 - --render "$1" --frames 1 --size 160x90 --seed 4 --step-ms 100 "${@:2}"; }
render "$work/deep/er/built-in"
[ -f "$work/deep/er/built-in/frame-0001.png" ] || fail "--render did not make the missing folders"
render "$work/from-file" --media "$world"
cmp -s "$work/deep/er/built-in/frame-0001.png" "$work/from-file/frame-0001.png" ||
  fail "the built-in world read from a file draws another frame"
mkdir "$work/edited"
"$tool" extract "$world" -o "$work/edited" >/dev/null || fail "the world archive does not extract"
# Every face of the sky box takes the picture of the bark.
for f in "$work"/edited/Texture/SkyBox/*.jpg; do cp "$work/edited/Texture/bark_oak.jpg" "$f"; done
(cd "$work/edited" && "$tool" pack "$work/edited.rar" . >/dev/null) || fail "the edited world does not pack"
render "$work/edited-frames" --media "$work/edited.rar"
cmp -s "$work/deep/er/built-in/frame-0001.png" "$work/edited-frames/frame-0001.png" &&
  fail "a world with another sky draws the same frame"

# Settings switches are taken by a run and change what it shows, and never write the settings file.
render "$work/fps" --fps --clock off --gamma 150 --volume 5 --no-music --no-sfx --no-more-grass \
  --exit-on-mouse-move --max-fps 20
cmp -s "$work/deep/er/built-in/frame-0001.png" "$work/fps/frame-0001.png" && fail "the switches changed nothing"
[ ! -e "$XDG_CONFIG_HOME/glenmoor/registry.reg" ] || ! grep -q '"Music"' "$XDG_CONFIG_HOME/glenmoor/registry.reg" ||
  fail "a switch was written to the settings file"
# --render's folder is never the next option; a size beyond what the device draws is refused at once.
cd "$work" || fail "no work folder"
DISPLAY= expect 2 1 --render --frames 1
[ ! -e "$work/--frames" ] || fail "--render took the next option for its folder"
cd - >/dev/null || fail "no folder to go back to"
start=$(date +%s%3N)
DISPLAY= expect 2 1 --render "$work/huge" --frames 1 --size 20000x100
grep -q "larger than this device can draw" <<<"$err" || fail "--size 20000x100: $err"
[ $(( $(date +%s%3N) - start )) -lt 10000 ] || fail "--size 20000x100 was not refused at once"
[ ! -e "$work/huge/frame-0001.png" ] || fail "--size 20000x100 drew a frame"
echo "ok: terminal"
