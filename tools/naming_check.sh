#!/usr/bin/env bash
# Checks the naming rules of .clang-tidy (enumerators as kName) over every source of the tree,
# against the compile commands of a configured build folder (default: build). With a folder as
# second argument only the sources under it are checked. The fuzz targets (tests/fuzz) are
# compiled only by the clang fuzz build, so they are checked against it: tools/fuzz.sh does that.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:-}
if [[ -n $folder ]]; then
  sources=$(git ls-files "$folder/*.cpp")
else
  sources=$(git ls-files '*.cpp' | grep -v -e '^tests/e2e/' -e '^tests/fuzz/')
fi
report=$(xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet <<<"$sources" 2>&1)
status=$?
grep -v ' warnings\? generated\.$' <<<"$report" || true
if [[ $status -ne 0 ]]; then
  echo "naming check failed" >&2
  exit 1
fi
