#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${GLENMOOR_BUILD_DIR:-build}
# A failing test runs once more before it counts: one black-box start has been seen to miss its window
# on a loaded two-core machine (under investigation); a real fault fails both runs.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2
