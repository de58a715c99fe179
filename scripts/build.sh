#!/usr/bin/env bash
# Configures and builds into build/ (or $GLENMOOR_BUILD_DIR). Extra arguments go to cmake's configure step.
# run.sh, test.sh and install.sh build through here with the same configuration (warnings as errors, as
# CI builds), so that one of them after another compiles nothing again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GLENMOOR_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLENMOOR_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
