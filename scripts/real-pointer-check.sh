#!/usr/bin/env bash
# Plays the game on a real X server (Xvfb, openbox) with a real pointer (xdotool): holds
# "New game" through a few hundred moves, releases it, checks that the player setup
# opens, then closes the window through the window manager and checks the orderly end.
#   scripts/real-pointer-check.sh [BUILD_DIR] [DISPLAY_NUMBER]
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
number=${2:-99}
moves=${MOVES:-300}
work=$(mktemp -d)
finish() {
  kill ${game:-} ${wm:-} ${server:-} 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 0.5

mkdir -p "$work/install" "$work/device" "$work/home"
cp -r "$build/data/." "$work/install/"
rm -f "$work/install/prefs" "$work/install/prefsUns" "$work/install/89"
printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$work/install" >"$work/registry"
HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QUILLOMAR_REGISTRY="$work/registry" \
  QUILLOMAR_DEVICE_ROOT="$work/device" QUILLOMAR_USER_DIR="$work/home/user" \
  QUILLOMAR_TRACE="$work/trace" SDL_AUDIODRIVER=dummy SDL12COMPAT_WINDOW_SCALING=1 \
  "$build/quillomar" 2>"$work/stderr" &
game=$!

wait_for() {  # a trace line, within seconds
  for _ in $(seq $(($2 * 20))); do
    grep -q "$1" "$work/trace" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "FAIL: no '$1' in the trace" >&2
  cat "$work/trace" "$work/stderr" >&2 || true
  exit 1
}

wait_for "form 1600 enter" 20
window=$(xdotool search --sync --pid "$game" | head -1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
at() { echo --window "$window" "$1" "$2"; }

xdotool mousemove $(at 120 200) click 1
wait_for "form 1400 enter" 10
sleep 0.3

# Held on New game (45, 88, 150 x 30): moves back and forth inside it as fast as
# xdotool sends them, then the release.
chain=(mousemove $(at 120 103) mousedown 1)
for i in $(seq "$moves"); do chain+=(mousemove $(at $((60 + (i * 7) % 120)) $((92 + i % 20)))); done
xdotool "${chain[@]}"
sleep 0.2
xdotool mouseup 1
up=$(date +%s%N)
wait_for "select 1402" 2
wait_for "form 1200 enter" 3
echo "held press with $moves moves: selected, the player setup opened" \
  "($((($(date +%s%N) - up) / 1000000)) ms after the release, polling included)"

# The window manager's close (openbox: Alt+F4 on the active window).
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
closed=$(date +%s%N)
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$game" 2>/dev/null; then
  echo "FAIL: still running 5 s after the window was closed" >&2
  exit 1
fi
status=0
wait "$game" || status=$?
game=
took=$((($(date +%s%N) - closed) / 1000000))
grep -q "shutdown done" "$work/trace" || { echo "FAIL: no orderly end" >&2; cat "$work/trace" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; exit 1; }
echo "closed through the window manager: ended in order (shutdown done, status 0) after $took ms"
grep -E "form 1200|shutdown" "$work/trace"
