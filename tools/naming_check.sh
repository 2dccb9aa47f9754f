#!/usr/bin/env bash
# Checks the naming rules of .clang-tidy (enumerators as kName) over every source of the tree,
# against the compile commands of a configured build folder (default: build).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
report=$(git ls-files '*.cpp' | grep -v '^tests/e2e/' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1)
status=$?
grep -v ' warnings\? generated\.$' <<<"$report" || true
if [[ $status -ne 0 ]]; then
  echo "naming check failed" >&2
  exit 1
fi
