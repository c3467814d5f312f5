#!/usr/bin/env bash
# Starting the game again, on a real X server (Xvfb, openbox) with real input (xdotool):
#  1. a second start while the game runs brings the running window to the front, and the
#     running copy says so on its screen (picture OUT/brought-back.png);
#  2. closing the window and starting again at once: the new copy waits for the closing
#     one to end and then opens its window (picture OUT/reopened.png).
#   scripts/reopen-check.sh [BUILD_DIR] [DISPLAY_NUMBER] [OUT]
# Needs Xvfb, openbox, xdotool, wmctrl and ImageMagick's import (scripts/install-deps.sh).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
number=${2:-99}
out=${3:-$build/reopen-check}
mkdir -p "$out"
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
started=0
start() {  # one copy of the game (its process id in $started); trace and stderr named $1
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy \
    QUILLOMAR_TRACE="$work/$1.trace" "$build/quillomar" >/dev/null 2>"$work/$1.err" &
  started=$!
  pids+=($started)
}
wait_for() {  # a trace line in file $1, within $3 seconds
  for _ in $(seq $(($3 * 20))); do
    grep -q "$2" "$work/$1.trace" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "FAIL: no '$2' in $1's trace" >&2
  cat "$work/$1.err" >&2 || true
  exit 1
}
window_of() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1; }

start first
first=$started
wait_for first "form 1600 enter" 20
xdotool mousemove --window "$(window_of "$first")" 120 200 click 1
wait_for first "form 1400 enter" 10
xdotool windowminimize "$(window_of "$first")"
sleep 0.5

# 1. Started again while it runs.
start second
second=$started
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the second copy ended with $status" >&2; exit 1; }
grep -q "already running; its window is brought to the front" "$work/second.err" ||
  { echo "FAIL: the second copy said: $(cat "$work/second.err")" >&2; exit 1; }
sleep 0.7
import -window root "$out/brought-back.png"
echo "second start: $(cat "$work/second.err"); the running copy's notice in $out/brought-back.png"

# 2. Closed and started again at once.
window=$(window_of "$first")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
closed=$(date +%s%N)
start third
third=$started
wait_for third "form 1700 enter" 15
appeared=$((($(date +%s%N) - closed) / 1000000))
wait_for first "shutdown done" 10
grep -q "already running" "$work/third.err" &&
  { echo "FAIL: the new copy took the closing one for a running one" >&2; exit 1; }
[ -n "$(window_of "$third")" ] || { echo "FAIL: the new copy shows no window" >&2; exit 1; }
sleep 1
import -window root "$out/reopened.png"
echo "closed and started again at once: the new window opened ${appeared} ms after the close" \
  "(the closing copy ended at $(grep ' shutdown done' "$work/first.trace" | cut -d' ' -f1) ms of its run)"
