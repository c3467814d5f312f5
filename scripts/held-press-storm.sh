#!/usr/bin/env bash
# Held presses under a storm of keys, on a real X server with a window manager: the
# game runs on the real clock with real input (Xvfb + openbox, driven by xdotool). On
# each kind of button (a menu button, Roll, the hall of fame's Back, the setup's Start,
# the tips' Close) the pen is held down while 100 keys are typed, or while one key
# auto-repeats for 10 s; then the pen rises and the window is closed. Each run must
# select its button (and open what it leads to, with no key acting after it) and end
# in order. Not part of the test suite.
#   scripts/held-press-storm.sh [BUILD_DIR] [DISPLAY_NUMBER]
set -uo pipefail

build=$(cd "${1:-build}" && pwd)
number=${2:-11}
display=":$number"
work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"
trap 'stop_x; rm -rf "$work"' EXIT

start_x
sleep 0.5
export DISPLAY=$display

# Waits until the trace holds a line ending in $2 (at most 20 s).
await() {
  for _ in $(seq 200); do
    grep -q " $2\$" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Clicks at a point of the game's 240 x 320 screen.
click() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 0.6
}

# name | steps to reach the screen (trace line awaited after each click) | button | select | next form
cases=(
  "menu button||120 103|select 1402|form 1200 enter"
  "Roll|120 103:form 1200 enter;40 65:;38 276:;174 217:form 1000 enter|215 41|select 1006|"
  "hall of fame Back|120 174:form 1300 enter|46 292|select 1302|form 1400 enter"
  "setup Start|120 103:form 1200 enter;40 65:;38 276:|174 217|select 1201|form 1000 enter"
  "tips Close|229 11:form 5900 enter|46 306|select 5904|form 5900 exit"
)

tried=0
passed=0
printf '%-18s %-10s %-8s %-28s %s\n' "button" "storm" "status" "after the release" "end"
for entry in "${cases[@]}"; do
  IFS='|' read -r name steps button selected next <<<"$entry"
  for storm in keys repeat; do
    tried=$((tried + 1))
    run="$work/run$tried"
    mkdir -p "$run/install" "$run/device" && mkdir -p -m 700 "$run/user"
    # The strategy table (48 MB, only ever read) is linked, not copied for every run.
    find "$build/data" -mindepth 1 -maxdepth 1 ! -name strategy -exec cp -r {} "$run/install/" \;
    [ -e "$build/data/strategy" ] && ln -s "$(realpath "$build/data/strategy")" "$run/install/strategy"
    rm -f "$run/install/prefs" "$run/install/prefsUns" "$run/install/89"
    printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$run/install" >"$run/registry"
    HOME="$run" XDG_RUNTIME_DIR="$run" QUILLOMAR_USER_DIR="$run/user" \
      QUILLOMAR_REGISTRY="$run/registry" QUILLOMAR_DEVICE_ROOT="$run/device" \
      QUILLOMAR_TRACE="$run/trace" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
      SDL12COMPAT_WINDOW_SCALING=1 "$build/quillomar" 2>"$run/stderr" &
    pid=$!
    wid=
    for _ in $(seq 100); do
      wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
      [ -n "$wid" ] && break
      sleep 0.1
    done
    await "$run/trace" "form 1600 enter"
    click 120 200
    await "$run/trace" "form 1400 enter"
    IFS=';' read -ra moves <<<"$steps"
    for move in "${moves[@]}"; do
      [ -z "$move" ] && continue
      point=${move%%:*}
      wait_for=${move#*:}
      click $point
      [ -n "$wait_for" ] && await "$run/trace" "$wait_for"
    done
    sleep 0.5
    xdotool mousemove --window "$wid" $button mousedown 1
    sleep 0.3
    if [ "$storm" = keys ]; then
      xdotool key --delay 8 $(for _ in $(seq 25); do printf 'Escape Return space a '; done)
    else
      xdotool keydown Escape
      sleep 10
      xdotool keyup Escape
    fi
    sleep 0.3
    xdotool mouseup 1
    sleep 1.5
    released=$(grep -c " $selected\$" "$run/trace")
    opened=yes
    if [ -n "$next" ]; then
      # What the release opened is the last form entered: no key acted after it.
      last=$(grep -E " form [0-9]+ (enter|exit)$" "$run/trace" | tail -1 | cut -d' ' -f2-)
      [ "$last" = "$next" ] || opened="no ($last)"
    fi
    wmctrl -i -c "$wid" 2>/dev/null || xdotool windowclose "$wid"
    wait_exit "$pid" 100
    status=$exit_status
    ended=$(grep -c " shutdown done$" "$run/trace")
    result="selected=$released opened=$opened"
    printf '%-18s %-10s %-8s %-28s %s\n' "$name" "$storm" "$status" "$result" \
      "$([ "$ended" = 1 ] && echo "orderly end" || echo "NO ORDERLY END")"
    if [ "$status" = 0 ] && [ "$released" = 1 ] && [ "$opened" = yes ] && [ "$ended" = 1 ]; then
      passed=$((passed + 1))
    else
      cp -r "$run" "/tmp/held-press-storm-failed-$tried" 2>/dev/null
    fi
  done
done
echo "tried $tried, selected and ended in order $passed"
[ "$passed" = "$tried" ]
