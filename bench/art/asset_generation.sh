#!/usr/bin/env bash
# Time of the whole asset generation on two cores, against its budget of 60 s:
#   - the art generator (textures, sky box, digits, loading images, sounds, music, texts);
#   - the world generator (terrain, models, tracks, ...), when it is built;
#   - packing the world archive and the digits archive.
# Each step runs pinned to CPUs 0 and 1 into a scratch folder; the figures are wall seconds and the share
# of the budget. Also prints the sizes of what gets embedded.
# Usage: bench/art/asset_generation.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/glenmoor-assets-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin="taskset -c 0,1"
seconds() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 )); }

art_ms=$(seconds $pin "$build/tools/artgen/glenmoor-artgen" "$work" --threads 2)
world_ms=0
if [ -x "$build/tools/worldgen/glenmoor-worldgen" ]; then
  world_ms=$(seconds $pin "$build/tools/worldgen/glenmoor-worldgen" "$work/453")
fi
pack_ms=0
if [ -x "$build/tools/archive/glenmoor-archive" ]; then
  a=$(seconds $pin "$build/tools/archive/glenmoor-archive" pack "$work/world.rar" "$work/453" --method 3)
  b=$(seconds $pin "$build/tools/archive/glenmoor-archive" pack "$work/digits.rar" "$work/452" --method 0)
  pack_ms=$((a + b))
fi
total=$((art_ms + world_ms + pack_ms))
printf 'art %d ms, world %d ms, packing %d ms; total %d ms = %d %% of the 60 s budget (2 cores)\n' \
  "$art_ms" "$world_ms" "$pack_ms" "$total" $((total * 100 / 60000))
for f in "$work/world.rar" "$work/digits.rar"; do [ -f "$f" ] && printf '%s %d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"; done
printf 'single resources (res/) %d bytes\n' "$(du -sb "$work/res" | cut -f1)"
