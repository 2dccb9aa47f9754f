#!/bin/bash
# ZENTRA's peak memory (max RSS) and wall time, headless: at the main menu (an empty key script:
# the program starts, draws the menu and ends when the script is used up), while plotting
# (THREEWAY.MOD loaded and R pressed; the script ends with the plot on the screen), and the
# response and plot commands on the same model. The first line is the harness alone (/bin/true
# under the same timing), the floor under every other figure. Needs bash 5 (EPOCHREALTIME).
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

fail() {
  echo "session_figures: $*" >&2
  exit 1
}
[[ -n ${EPOCHREALTIME:-} ]] || fail "this bash has no EPOCHREALTIME (bash 5 or later)"

# Median wall time in ms and the largest max RSS in KiB over the runs of one command. The time
# is taken around the bare command by the shell's own clock (no helper process to start); the
# memory by /usr/bin/time in a run of its own. A run that fails stops the script, since its
# figures would be of something else.
measure() {
  local label=$1
  shift
  local times=() rss=0
  for ((i = 0; i < runs; i++)); do
    local start end status=0
    start=${EPOCHREALTIME/[.,]/}
    "$@" >/dev/null 2>err.txt || status=$?
    end=${EPOCHREALTIME/[.,]/}
    ((status == 0)) || fail "$label: status $status: $(head -1 err.txt)"
    times+=($((end - start)))
    /usr/bin/time -f %M -o rss.txt "$@" >/dev/null 2>err.txt || fail "$label: $(head -1 err.txt)"
    local r
    r=$(tail -1 rss.txt)
    ((r > rss)) && rss=$r
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%-34s max RSS %6d KiB   median wall %7.2f ms\n' "$label" "$rss" \
    "$(echo "$median / 1000" | bc -l)"
}

load="l{Down}{Enter}"  # the browser lists FULLRNG, THREEWAY, TWOWAY: the second is loaded

# What the figures stand for, checked once before they are taken.
"$zentra" --keys "" --dump menu.txt
grep -q "L  Load model" menu.txt || fail "no main menu was drawn"
"$zentra" --keys "$load" --dump loaded.txt
grep -q "Model loaded: THREEWAY.MOD" loaded.txt || fail "the key script did not load THREEWAY.MOD"
# R with the model loaded shows the plot: the session's picture is the plot command's, pixel
# for pixel (a headless session's date is 01-01-1980).
"$zentra" --keys "${load}r" --dump-png session.png ||
  fail "R showed no plot (no graphics screen at the end of the script)"
"$zentra" plot XFILES/THREEWAY.MOD -o command.png --date 01-01-1980
cmp -s session.png command.png || fail "the plot R showed is not the plot command's"
echo "load: $(uptime | sed 's/.*load average: //') (1, 5, 15 min)   runs: $runs"

measure "harness alone (/bin/true)" /bin/true
measure "menu (start to first drawn menu)" "$zentra" --keys ""
measure "THREEWAY.MOD loaded, R: the plot" "$zentra" --keys "${load}r"
measure "response THREEWAY.MOD, high" "$zentra" response XFILES/THREEWAY.MOD --resolution high
measure "plot THREEWAY.MOD -o PNG" "$zentra" plot XFILES/THREEWAY.MOD -o plot.png
