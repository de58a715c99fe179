#!/usr/bin/env bash
# Builds every libFuzzer target with clang, under the address and undefined-behaviour sanitizers, into
# build-fuzz/ (or $GLENMOOR_FUZZ_DIR) and runs each one for GLENMOOR_FUZZ_SECONDS (5) from an empty
# corpus: a short check that every reader of outside bytes still survives what a fuzzer throws at it
# first. The long runs are made by hand (see tests/fuzz/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${GLENMOOR_FUZZ_DIR:-build-fuzz}
seconds=${GLENMOOR_FUZZ_SECONDS:-5}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLENMOOR_FUZZ=ON \
  -DGLENMOOR_SANITIZE=ON -DGLENMOOR_WERROR=OFF -DGLENMOOR_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" --target glenmoor_fuzz_targets -j"$(nproc)"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
corpus=$(mktemp -d /tmp/glenmoor-fuzz-XXXXXX)
trap 'rm -rf "$corpus"' EXIT
failed=0
for target in $(find "$build/tests/fuzz" -type f -executable -name 'fuzz_*' | sort); do
  name=$(basename "$target")
  mkdir -p "$corpus/$name"
  if "$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$corpus/" \
       "$corpus/$name" >"$corpus/$name.log" 2>&1; then
    echo "$name: $(grep -o 'cov: [0-9]*' "$corpus/$name.log" | tail -1), $(grep -o 'exec/s: [0-9]*' "$corpus/$name.log" | tail -1)"
  else
    failed=1
    echo "$name: FAILED"
    tail -40 "$corpus/$name.log"
    for crash in "$corpus"/crash-* "$corpus"/leak-* "$corpus"/timeout-* "$corpus"/oom-*; do
      [ -e "$crash" ] && { echo "  input: $(od -An -tx1 "$crash" | head -4 | tr -s ' ')"; rm -f "$crash"; }
    done
  fi
done
exit $failed
