#!/usr/bin/env bash
# Plays the built game on the real clock in a virtual X display with a window manager
# (Xvfb and openbox): pictures of the window at its starting size, resized, maximised
# and full screen, with a tap at each size that must land on the button under it (the
# trace shows what was selected); a second copy that brings the first to the front; and
# the window gone as soon as it is closed. Pictures go to OUT (default build/window-check).
# Usage: scripts/window-check.sh [DISPLAY-NUMBER] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
display=":${1:-99}"
out=${2:-build/window-check}
mkdir -p "$out"
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" SDL_AUDIODRIVER=dummy \
  QUILLOMAR_TRACE="$scratch/trace.txt" ./build/quillomar 2>"$scratch/stderr.txt" &
game=$!
pids+=($game)

wait_for() {  # a trace line, for at most 20 s
  for _ in $(seq 200); do
    grep -q "$1" "$scratch/trace.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "window-check: no '$1' in the trace" >&2
  cat "$scratch/stderr.txt" >&2
  exit 1
}
window() { xdotool search --class '^Quillomar$' 2>/dev/null | tail -1; }
# Taps the screen's pixel (x, y) where the window shows it now: the largest whole scale
# that fits the window's inside, centred.
tap() {
  local w x y ww wh s ox oy
  w=$(window)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  x=$X y=$Y ww=$WIDTH wh=$HEIGHT
  s=$((ww / 240 < wh / 320 ? ww / 240 : wh / 320))
  ox=$(((ww - 240 * s) / 2)) oy=$(((wh - 320 * s) / 2))
  xdotool mousemove $((x + ox + s * $1)) $((y + oy + s * $2))
  sleep 0.3
  # As a hand clicks: the button held a tenth of a second.
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  echo "window-check: ${ww}x${wh}+$x+$y at scale $s, tapped $1,$2" >&2
}
# Waits until the window has kept one size for a second (the window manager and the
# game take their time over a change), then takes the picture of the whole display.
picture() {
  local last="" now same=0
  while [ "$same" -lt 4 ]; do
    sleep 0.25
    now=$(xdotool getwindowgeometry "$(window)" | tr -d '\n')
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
  done
  import -window root "$out/$1.png"
}
declare -A seen
count() { grep -c " $1\$" "$scratch/trace.txt" || true; }
traced() {  # the trace shows the event "$1" once more than before, within $2 tenths of a second
  local want=$((${seen[$1]:-0} + 1))
  for _ in $(seq "${2:-200}"); do
    if [ "$(count "$1")" -ge "$want" ]; then
      seen[$1]=$want
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Taps the screen's pixel ($1, $2) and waits for control $3 to be selected and form $4
# to open. On a loaded machine the real clock may let a tap pass unseen while a form
# is still opening: one more tap at the same place is allowed, never a tap elsewhere.
press() {
  tap "$1" "$2"
  if ! traced "select $3" 40; then
    echo "window-check: tapping again" >&2
    tap "$1" "$2"
    traced "select $3" 40 || { echo "window-check: the tap did not select $3" >&2; exit 1; }
  fi
  traced "form $4 enter" || { echo "window-check: form $4 did not open" >&2; exit 1; }
  sleep 1
}

wait_for "form 1600 enter"
picture start
tap 120 200                       # the start screen: on to the menu
traced "form 1400 enter" || { echo "window-check: no menu" >&2; exit 1; }
picture menu
press 120 247 1406 1800                       # Help
press 120 285 1801 1400                       # back to the menu

xdotool windowsize "$(window)" 1000 760
picture resized
press 120 139 1403 1500                       # Options
press 168 268 1514 1400                       # Cancel

wmctrl -i -r "$(window)" -b add,maximized_vert,maximized_horz
picture maximised
press 120 247 1406 1800
press 120 285 1801 1400

xdotool key F11
picture fullscreen
press 120 139 1403 1500
press 168 268 1514 1400
xdotool key Escape
picture after-escape
# Full screen was entered from the maximised window: leaving it gives that window back.
xprop -id "$(window)" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ ||
  { echo "window-check: leaving full screen did not give the maximised window back" >&2; exit 1; }
grep -q FullScreen=0 "$scratch/home/.config/quillomar/registry.ini" ||
  { echo "window-check: the store does not remember the window" >&2; exit 1; }

# A second copy: it ends at once, says so, and the first copy's window, minimised
# meanwhile, is back in front.
first=$(window)
xdotool windowminimize "$first"
sleep 1
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" SDL_AUDIODRIVER=dummy \
  ./build/quillomar 2>"$scratch/second.txt" || { echo "window-check: the second copy failed" >&2; exit 1; }
grep -qx "quillomar: already running; its window is brought to the front" "$scratch/second.txt" ||
  { echo "window-check: the second copy said: $(cat "$scratch/second.txt")" >&2; exit 1; }
sleep 1
[ "$(xdotool getactivewindow)" = "$first" ] ||
  { echo "window-check: the first copy's window is not in front" >&2; exit 1; }
picture raised

# Closing the window: it is gone at once, while the program still waits for the sound.
wmctrl -i -c "$(window)"
sleep 0.5
if [ -n "$(xdotool search --onlyvisible --class '^Quillomar$' 2>/dev/null)" ]; then
  echo "window-check: the window is still shown after closing" >&2
  exit 1
fi
kill -0 "$game" 2>/dev/null && echo "window-check: the window went while the game still ends" >&2
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || { echo "window-check: the game ended with status $status" >&2; cat "$scratch/stderr.txt" >&2; exit 1; }
echo "window-check: pictures in $out" >&2
