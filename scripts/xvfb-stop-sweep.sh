#!/usr/bin/env bash
# Stops at random moments of a real game on a real X server (Xvfb + openbox): a game of
# a person and a computer seat is played by a paced script (its clock keeps step with
# real time) in a real window, and at a random moment of its first turns it gets
# SIGTERM, its window is closed through the window manager, or the X server is killed
# (the display lost). Each saved game is then resumed and played to its end by keys (a
# scripted run on the virtual clock). Counts tried, ended as expected, resumed, finished.
# Not part of the test suite.
#   scripts/xvfb-stop-sweep.sh [BUILD_DIR] [RUNS] [DISPLAY_NUMBER]
set -uo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-21}
number=${3:-12}
display=":$number"
work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"
trap 'stop_x; rm -rf "$work"' EXIT

# Set-up (two seats: the person "a" and the computer), then the person's turn and the
# computer's, as in scripts/stop-sweep.sh.
game="seed 5
wait 4000
tap 120 200
wait 600
tap 120 103
wait 1000
tap 38 276
wait 200
tap 200 129
wait 300
tap 174 217
wait 1500
tap 215 41
wait 1000
tap 215 41
wait 2500
tap 44 10
wait 800
tap 215 41
wait 60000"
cycle="key space
wait 2600
key down
key return
wait 600"
resume="seed 5
wait 4000
tap 120 200
wait 600
tap 120 67
wait 1500"
for _ in $(seq 160); do resume+=$'\n'"$cycle"; done

environment() {
  local run=$1
  echo HOME="$run" XDG_RUNTIME_DIR="$run" QUILLOMAR_USER_DIR="$run/user" \
    QUILLOMAR_REGISTRY="$run/registry" QUILLOMAR_DEVICE_ROOT="$run/device" \
    QUILLOMAR_SCRIPT="$run/script" QUILLOMAR_TRACE="$run/trace" SDL_AUDIODRIVER=dummy
}

tried=0 ended=0 resumed=0 finished=0
printf '%-4s %-8s %8s %8s %8s %8s\n' "run" "stop" "at (ms)" "status" "resumed" "finished"
for i in $(seq "$runs"); do
  kinds=(term close display)
  kind=${kinds[$(((i - 1) % 3))]}
  at=$((RANDOM % 14000))
  run="$work/run$i"
  mkdir -p "$run/install" "$run/device" && mkdir -p -m 700 "$run/user"
  # The strategy table (48 MB, only ever read) is linked, not copied for every run.
  find "$build/data" -mindepth 1 -maxdepth 1 ! -name strategy -exec cp -r {} "$run/install/" \;
  [ -e "$build/data/strategy" ] && ln -s "$(realpath "$build/data/strategy")" "$run/install/strategy"
  rm -f "$run/install/prefs" "$run/install/prefsUns" "$run/install/89"
  printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$run/install" >"$run/registry"
  printf '%s\n' "$game" >"$run/script"
  start_x
  env $(environment "$run") QUILLOMAR_SCRIPT_PACE=1 SDL_VIDEODRIVER=x11 DISPLAY="$display" \
    SDL12COMPAT_WINDOW_SCALING=1 "$build/quillomar" 2>"$run/stderr" &
  pid=$!
  for _ in $(seq 300); do grep -q " form 1000 enter$" "$run/trace" 2>/dev/null && break; sleep 0.05; done
  sleep "$(awk "BEGIN { print $at / 1000 }")"
  case $kind in
    term) kill -TERM "$pid" ;;
    close)
      wid=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
      DISPLAY=$display wmctrl -i -c "$wid" ;;
    display) stop_x ;;
  esac
  wait_exit "$pid" 150
  status=$exit_status
  stop_x
  tried=$((tried + 1))
  expected=0
  [ "$kind" = display ] && expected=5
  [ "$status" = "$expected" ] && ended=$((ended + 1))
  mv "$run/trace" "$run/trace.first"
  printf '%s\n' "$resume" >"$run/script"
  env $(environment "$run") SDL_VIDEODRIVER=dummy "$build/quillomar" 2>>"$run/stderr"
  rstatus=$?
  r=no f=no
  if grep -q " form 1000 enter$" "$run/trace" && grep -q " score " "$run/trace"; then
    r=yes
    resumed=$((resumed + 1))
    if grep -q " game over$" "$run/trace" && [ "$rstatus" = 0 ]; then
      f=yes
      finished=$((finished + 1))
    fi
  fi
  printf '%-4s %-8s %8s %8s %8s %8s\n' "$i" "$kind" "$at" "$status" "$r" "$f"
  [ "$f" = yes ] && [ "$status" = "$expected" ] || cp -r "$run" "/tmp/xvfb-stop-sweep-failed-$i"
done
echo "tried $tried, ended as expected $ended, resumed $resumed, finished $finished"
[ "$tried" = "$finished" ] && [ "$tried" = "$ended" ]
