#!/bin/bash
# ZENTRA's peak memory (max RSS) and start-up time, headless: at the main menu (an empty key
# script: the program starts, draws the menu and ends when the script is used up), while
# plotting (a sample model loaded and R pressed; the script ends with the plot on the screen),
# and for the response command on the same model at 8 points per octave.
# Usage: BUILD_DIR=build bench/session_figures.sh [RUNS]
set -euo pipefail
build=$(realpath "${BUILD_DIR:-build}")
runs=${1:-10}
zentra=$build/bin/zentra
share=$(realpath "$(dirname "$0")/../share")
[[ -x $zentra ]] || { echo "session_figures: $zentra is not built" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "session_figures: /usr/bin/time is missing (Debian: time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$share"/. "$work"
cd "$work"

# Median wall time in ms and the largest max RSS in KiB over the runs of one command.
measure() {
  local label=$1
  shift
  local times=() rss=0 status=0
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    status=0
    /usr/bin/time -f %M -o rss.txt "$@" >/dev/null 2>err.txt || status=$?
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
    local r
    r=$(tail -1 rss.txt)
    ((r > rss)) && rss=$r
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-34s max RSS %6d KiB   median wall %7.2f ms' "$label" "$rss" \
    "$(echo "$median / 1000" | bc -l)"
  ((status == 0)) && echo || echo "   (status $status: $(head -1 err.txt))"
}

measure "menu (start to first drawn menu)" "$zentra" --keys "" --dump menu.txt
grep -q . menu.txt || { echo "session_figures: no menu was drawn" >&2; exit 1; }
rm -f plot.png
measure "load THREEWAY.MOD and plot (R)" "$zentra" --keys "l{Down}{Enter}r" --dump-png plot.png
if [[ -s plot.png ]]; then echo "  the plot screen was shown (plot.png written)"; else
  echo "  no plot screen: R drew nothing in this build (the figure is the loaded menu)"; fi
measure "response THREEWAY.MOD, high" "$zentra" response XFILES/THREEWAY.MOD --resolution high
