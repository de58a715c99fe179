#!/usr/bin/env bash
# Renders one frame of every camera track at its midpoint and lays them out, labelled with their track
# numbers, as docs/shots.jpg; prints the mean look of each track (sky fraction, contrast, brightness)
# over frames spread along it. Needs a build (scripts/build.sh) and ImageMagick.
#
#   scripts/contact-sheet.sh [OUT.jpg] [--world FILE]    (default docs/shots.jpg, built-in world)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GLENMOOR_BUILD_DIR:-build}
out=docs/shots.jpg
if [[ $# -gt 0 && $1 != --* ]]; then out=$1; shift; fi
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$build/tools/shots/glenmoor-shots" sheet "$frames" "$@"
args=()
for f in "$frames"/track-*.png; do
  n=$(basename "$f" .png)
  n=$((10#${n#track-}))
  args+=(-label "track $n" "$f")
done
montage "${args[@]}" -tile 5x -geometry +3+3 -pointsize 12 -background "#202020" -fill white -quality 88 "$out"
echo "wrote $out"
