#!/usr/bin/env bash
# Screenshots of the settings dialog and the About box as a desktop shows them (a window manager draws
# the title bars), written to docs/settings.png and docs/about.png.
# Usage: scripts/dialog-screenshots.sh [BUILD_DIR]   (needs Xvfb, openbox, xdotool and ImageMagick)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d /tmp/glenmoor-shots-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
openbox --sm-disable >/dev/null 2>&1 &
sleep 1
"$build/main/glenmoor" /c &
win=$(xdotool search --sync --onlyvisible --name '^Lindmoos 3D Bildschirmschoner Konfiguration$' | head -1)
sleep 1
import -frame -window "$win" docs/settings.png
# The About button: dialog units 278, 179 to 337, 192 of the 350 x 223 client area.
read -r x y width height < <(xwininfo -id "$win" |
  awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
xdotool mousemove $(( x + 307 * width / 350 )) $(( y + 185 * height / 223 )) click 1
about=$(xdotool search --sync --onlyvisible --name 'ber$' | head -1)
sleep 1
import -frame -window "$about" docs/about.png
echo "wrote docs/settings.png and docs/about.png"
