#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer and runs each for a bounded time
# on its corpus: the seeds in tests/fuzz/corpus/<target> plus what earlier runs found in
# build-fuzz/corpus/<target>. Fails when a target finds a crash or a broken invariant; the
# input is kept in build-fuzz/crash/<target>/.
#   ZENTRA_FUZZ_SECONDS  time per target (default 45; 0 builds only)
#   ZENTRA_FUZZ_JOBS     targets run at once (default: the number of cores)
#   ZENTRA_FUZZ_TARGETS  a space-separated choice of targets (default: all)
#   ZENTRA_FUZZ_BUILD    the build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ZENTRA_FUZZ_SECONDS:-45}
jobs=${ZENTRA_FUZZ_JOBS:-$(nproc)}
build=${ZENTRA_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DZENTRA_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
bash tools/naming_check.sh "$build" tests/fuzz
[[ $seconds == 0 ]] && exit 0

targets=${ZENTRA_FUZZ_TARGETS:-$(cd "$build/fuzz" && ls)}
run_target() {
  local target=$1 build=$2 seconds=$3
  local crashes=$build/crash/$target
  mkdir -p "$build/corpus/$target" "$crashes"
  # The leak checker stays on; -timeout and -rss_limit_mb make a hang or a runaway a finding.
  if ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$crashes/log" 2>&1; then
    echo "$target: $(grep -a 'DONE' "$crashes/log" | tail -1)"
  else
    echo "$target: FAILED, see $crashes/log" >&2
    grep -a -A3 -E 'invariant broken|ERROR' "$crashes/log" | head -20 >&2
    return 1
  fi
}
export -f run_target
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} "$build" "$seconds"
