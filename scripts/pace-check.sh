#!/usr/bin/env bash
# Times a whole game of one person against two computer seats on the real clock, on a
# real X server (Xvfb, openbox) with real keys (xdotool): the person rolls, lets the dice
# land by themselves, enters the first open row and passes, each within REACT seconds
# of the moment it can; the computer is never hurried. Prints the game's time and each
# computer seat's turns (mean, shortest, longest).
#   scripts/pace-check.sh [BUILD_DIR] [DISPLAY_NUMBER]
# SPEED=N plays at game speed N (written into "prefs"), default: the game's default.
# MANUAL=1 stops the dice by hand (Space REACT seconds after each Roll).
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
number=${2:-99}
react=${REACT:-0.3}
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

mkdir -p "$work/install" "$work/device" "$work/home/user"
chmod 700 "$work/device" "$work/home/user"
cp -r "$build/data/." "$work/install/"
rm -f "$work/install/prefs" "$work/install/prefsUns" "$work/install/89"
printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$work/install" >"$work/registry"
if [ -n "${SPEED:-}" ]; then
  # The preferences record: volume 3 at offset 4, the speed at 7, byte 8 one.
  printf "\0\0\0\0\3\0\0\\$(printf '%03o' "$SPEED")\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0" \
    >"$work/home/user/prefs"
fi
# The desktop settings: the first-game guide already seen; the dice stopped by hand if asked.
printf "QST\1\\$(printf '%03o' "${MANUAL:-0}")\0\7\0" >"$work/home/user/settings"
HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QUILLOMAR_REGISTRY="$work/registry" \
  QUILLOMAR_DEVICE_ROOT="$work/device" QUILLOMAR_USER_DIR="$work/home/user" \
  QUILLOMAR_TRACE="$work/trace" SDL_AUDIODRIVER=dummy SDL12COMPAT_WINDOW_SCALING=1 \
  "$build/quillomar" 2>"$work/stderr" &
game=$!

count() { local n; n=$(grep -c "$1" "$work/trace" 2>/dev/null) || true; echo "${n:-0}"; }
wait_count() {  # a trace line seen at least N times, within seconds
  for _ in $(seq $(($3 * 100))); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    grep -q " game over" "$work/trace" 2>/dev/null && return 1
    sleep 0.01
  done
  echo "FAIL: no '$1' (x$2) in the trace" >&2
  tail -20 "$work/trace" >&2 || true
  exit 1
}

wait_count "form 1600 enter" 1 20
window=$(xdotool search --sync --pid "$game" | head -1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
key() { xdotool key --window "$window" --clearmodifiers "$@"; }

click 120 200
wait_count "form 1400 enter" 1 10
sleep 0.5
click 120 102                      # New game
wait_count "form 1200 enter" 1 10
sleep 0.5
click 200 65; sleep 0.3            # a third seat
click 110 99; sleep 0.2
xdotool type --window "$window" Ann; sleep 0.2
click 200 129; sleep 0.3           # seats 2 and 3: the computer
click 200 158; sleep 0.3
click 174 217                      # Start
wait_count "form 1000 enter" 1 10

start=$(date +%s%N)
for turn in $(seq 15); do
  wait_count " turn 0" "$turn" 300 || break
  sleep "$react"; key space                       # Roll
  if [ "${MANUAL:-0}" = 1 ]; then sleep "$react"; key space; fi
  wait_count " landed 0" "$turn" 20
  sleep "$react"; key Down; key Return            # the first open row
  wait_count " score 0 " "$turn" 10
  sleep "$react"; key space                       # Next
done
wait_count " game over" 1 300 || true
took=$((($(date +%s%N) - start) / 1000000))
grep -q " game over" "$work/trace" || { echo "FAIL: the game did not end" >&2; exit 1; }
echo "speed ${SPEED:-default}, dice $([ "${MANUAL:-0}" = 1 ] && echo 'stopped by hand' || echo 'landing by themselves'), reaction ${react} s:"
echo "  the whole game (first turn to game over): $((took / 1000)).$(printf '%03d' $((took % 1000))) s"
awk '/ turn [0-9]$/ { if (seat != "") { d[seat] += $1 - at; n[seat]++;
                        if (!(seat in lo) || $1 - at < lo[seat]) lo[seat] = $1 - at;
                        if ($1 - at > hi[seat]) hi[seat] = $1 - at }
                      seat = $3; at = $1 }
     / game over$/ { if (seat != "") { d[seat] += $1 - at; n[seat]++ } }
     END { for (s = 1; s <= 2; s++) if (n[s])
             printf "  computer seat %d: %d turns, mean %.2f s, shortest %.2f s, longest %.2f s\n",
                    s, n[s], d[s] / n[s] / 1000, lo[s] / 1000, hi[s] / 1000 }' "$work/trace"
