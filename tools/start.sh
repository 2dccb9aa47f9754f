#!/usr/bin/env bash
# Builds the programs into build/bin, prepares the workspace folder from share/ when it does not
# exist yet, and starts ZENTRA in it. Arguments are passed on to zentra.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
echo "Building ZENTRA and VANTOREX in $root/build (the first build takes a minute or two) ..."
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target zentra vantorex kitdemo
workspace=${ZENTRA_WORKSPACE:-$root/workspace}
if [[ ! -d $workspace ]]; then
  mkdir -p "$workspace/XFILES"
  cp -r "$root/share/." "$workspace/"
  echo "Prepared the workspace $workspace"
fi
cd "$workspace"
# The batch files start the designer by name.
export PATH="$root/build/bin:$PATH"
exec "$root/build/bin/zentra" "$@"
