#!/usr/bin/env bash
# Builds the programs into build/bin (or $ZENTRA_BUILD_DIR/bin), prepares the workspace folder from share/ when it does not
# exist yet, and starts ZENTRA in it. Arguments are passed on to zentra.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
build=${ZENTRA_BUILD_DIR:-$root/build}
echo "Building ZENTRA and VANTOREX in $build (the first build takes a minute or two) ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zentra vantorex kitdemo
workspace=${ZENTRA_WORKSPACE:-$root/workspace}
if [[ ! -d $workspace ]]; then
  mkdir -p "$workspace/XFILES"
  cp -r "$root/share/." "$workspace/"
  echo "Prepared the workspace $workspace"
fi
cd "$workspace"
# The batch files start the designer by name.
export PATH="$build/bin:$PATH"
exec "$build/bin/zentra" "$@"
