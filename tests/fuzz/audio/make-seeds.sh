#!/usr/bin/env bash
# Writes a seed corpus for fuzz_vorbis from the program's own sounds (the art generator's RESDIR, in a
# build tree build/world/res): every effect whole, and the first 16 KiB of every longer sound, where the
# headers and codebooks end and the first audio pages begin. Short inputs keep the decoder's
# executions fast; the whole music files add nothing the effects do not reach.
# Usage: make-seeds.sh RESDIR OUTDIR
set -euo pipefail
res=$1
out=$2
mkdir -p "$out"
shopt -s nullglob
sounds=("$res"/SOUND_*.ogg "$res"/WAVE_*.ogg)
[ ${#sounds[@]} -gt 0 ] || { echo "make-seeds.sh: no SOUND_*.ogg or WAVE_*.ogg in $res" >&2; exit 1; }
for f in "${sounds[@]}"; do
  name=$(basename "$f" .ogg)
  if [ "$(stat -c %s "$f")" -gt 16384 ]; then head -c 16384 "$f" > "$out/$name.head.ogg"; fi
  case $name in WAVE_*) cp "$f" "$out/$name.ogg" ;; esac
done
