#!/usr/bin/env bash
# How long a request to stop takes to end the program from wherever it waits: the game
# runs a paced script (its clock keeps step with real time) to a place, gets SIGTERM
# there, and the time to its end is measured, less the orderly end's own 2 s wait.
#   scripts/stop-latency.sh [BUILD_DIR]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

menu="seed 5
wait 4000
tap 120 200
wait 600
"
setup="${menu}tap 120 103
wait 1000
"
game="${setup}tap 40 65
wait 800
tap 38 276
wait 200
tap 174 217
wait 1500
"
computer="${setup}tap 40 65
wait 800
tap 200 100
wait 300
tap 38 276
wait 200
tap 174 217
wait 1500
"

# name | script (ends waiting) | real ms of the signal
cases=(
  "intro|wait 60000|1500"
  "pen held on New game|${menu}down 120 103
wait 60000|6500"
  "pen held on an alert's OK|${setup}tap 228 276
wait 800
down 37 309
wait 60000|8500"
  "dice landing|${game}tap 215 41
wait 600
tap 215 41
wait 60000|9500"
  "the computer's presses|${computer}wait 60000|9000"
)

printf '%-28s %8s %10s  %s\n' "where" "status" "stop (ms)" "trace"
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  script=${rest%|*}
  after=${rest##*|}
  run="$work/run"
  rm -rf "$run"
  mkdir -p "$run/install" "$run/device" "$run/user"
  chmod 700 "$run/user"  # a player's folder open to others is refused
  cp -r "$build/data/." "$run/install/"
  rm -f "$run/install/prefs" "$run/install/prefsUns" "$run/install/89"
  printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$run/install" >"$run/registry"
  printf '%s\n' "$script" >"$run/script"
  HOME="$run" XDG_RUNTIME_DIR="$run" QUILLOMAR_USER_DIR="$run/user" \
    QUILLOMAR_REGISTRY="$run/registry" QUILLOMAR_DEVICE_ROOT="$run/device" \
    QUILLOMAR_SCRIPT="$run/script" QUILLOMAR_SCRIPT_PACE=1 QUILLOMAR_TRACE="$run/trace" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/quillomar" 2>"$run/stderr" &
  pid=$!
  sleep "$(awk "BEGIN { print $after / 1000 }")"
  sent=$(date +%s%N)
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  ended=$(date +%s%N)
  took=$(((ended - sent) / 1000000 - 2000))
  last=$(grep -c "shutdown done" "$run/trace" || true)
  printf '%-28s %8s %10s  %s\n' "$name" "$status" "$took" \
    "$([ "$last" = 1 ] && echo "shutdown done" || echo "NO ORDERLY END")"
done
