#!/usr/bin/env bash
# Builds everything and runs the whole test suite: once plainly, once under the address and
# undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite build
bash tools/naming_check.sh build
bash tools/no_catch_all.sh
if [[ ${ZENTRA_SKIP_SANITIZE:-0} != 1 ]]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-sanitize -DZENTRA_SANITIZE=ON -DZENTRA_BUILD_BENCH=OFF
fi
# Every fuzz target for a bounded time on its corpus (ZENTRA_FUZZ_SECONDS each, 0 to skip).
if [[ ${ZENTRA_FUZZ_SECONDS:-45} != 0 ]]; then
  bash tools/fuzz.sh
fi
