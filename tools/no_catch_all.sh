#!/usr/bin/env bash
# No program code catches everything: a `catch (...)` would swallow the end of a scripted
# session (platform::KeysExhausted) along with everything else.
set -uo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rnE --include='*.cpp' --include='*.h' 'catch[[:space:]]*\([[:space:]]*\.\.\.[[:space:]]*\)' \
  numtext network platform screenkit modeler designer tools)
if [[ -n $found ]]; then
  echo "catch (...) in program code:"
  echo "$found"
  exit 1
fi
