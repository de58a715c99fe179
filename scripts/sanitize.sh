#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers into build-sanitize/ (or
# $GLENMOOR_SANITIZE_DIR) and runs the whole suite there, with leak detection and ASan's check that no
# global's constructor uses another file's globals before they are made.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${GLENMOOR_SANITIZE_DIR:-build-sanitize}
# Warnings are held to in the ordinary build (scripts/build.sh): the instrumented one gives false
# alarms of its own (GCC's "may be used uninitialized" inside std::regex, for one).
# -O1 and line tables only: the build takes half the time of an optimised one with full debug
# information, and reports still name file and line. Tests are listed when they run, under the
# sanitizers' settings below, rather than by running every binary during the build.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLENMOOR_SANITIZE=ON -DGLENMOOR_WERROR=OFF \
  -DGLENMOOR_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" -j"$(nproc)"

# The GL driver is loaded at run time and unloaded again before the leak check, which then sees its
# allocations as leaks from an unknown module; loaded from the start it stays, and what it still
# holds is reachable.
libdir=/usr/lib/$(gcc -print-multiarch)
preload=()
for lib in "$libdir/dri/swrast_dri.so" "$libdir/libEGL_mesa.so.0" "$libdir/libGLX_mesa.so.0"; do
  [ -e "$lib" ] && preload+=("$lib")
done
export LD_PRELOAD="${preload[*]}"
# Those libraries come before the sanitizer's run time in the load order, which is harmless: they
# define no allocation functions.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
