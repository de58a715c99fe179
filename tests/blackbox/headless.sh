#!/usr/bin/env bash
# The real program without any display: numbered PNG frames of the size asked for, the same pictures
# for the same seed and step, and a failure reported when the frames cannot be written.
#   headless.sh GLENMOOR
set -u
glenmoor=$1
work=$(mktemp -d /tmp/glenmoor-headless-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (headless): $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" GLENMOOR_MESSAGE_BOXES=stderr
# Music and effects are on by default; a device opened anyway would write this file.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw"
for run in a b; do
  "$glenmoor" --render "$work/$run" --frames 3 --size 160x120 --seed 5 --step-ms 100 >/dev/null ||
    fail "run $run failed"
done
for n in 1 2 3; do
  f=$(printf 'frame-%04d.png' $n)
  [ -f "$work/a/$f" ] || fail "$f missing"
  head -c 8 "$work/a/$f" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "$f is no PNG"
  # Width and height sit big-endian at bytes 16..23 of the header.
  size=$(od -An -tu1 -j16 -N8 "$work/a/$f" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$size" = 160x120 ] || fail "$f is $size"
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs of the same seed and step"
done
[ ! -e "$work/a/frame-0004.png" ] || fail "more frames than asked for"
[ ! -e "$work/heard.raw" ] || fail "a headless run opened an audio device"
"$glenmoor" --render /proc/glenmoor-nowhere --frames 1 --size 160x120 >/dev/null 2>&1 && fail "unwritable frames reported success"
echo "ok: headless"
