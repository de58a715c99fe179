#!/usr/bin/env bash
# Installs what is missing, builds, and runs the saver: in its test window when a display exists,
# headless into PNG frames otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${GLENMOOR_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/main/glenmoor" /t
fi
out="$build/frames"
"$build/main/glenmoor" --render "$out" --frames 5 --size 1280x720
echo "No display: wrote 5 frames to $out/frame-0001.png ... frame-0005.png"
