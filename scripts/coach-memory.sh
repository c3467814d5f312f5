#!/usr/bin/env bash
# Resident memory with the strategy table in use against without, side by side: a whole
# game on the table (scripted, headless) of a person and the computer, without hints and a
# classic computer against a hint at every decision and the expert; whole simulated games
# of two classic seats against an expert and a beginner; and the rules checker's answers
# against the hints for the same positions (every stage of a game).
# Usage: scripts/coach-memory.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
analyse="$build/tools/quillomar-analyse"
lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
# 3000 positions: sheets filling box after box, any rolls carried.
awk 'BEGIN { srand(3); for (g = 0; g < 200; ++g) { for (b = 0; b < 15; ++b) s[b] = -1;
  for (n = 0; n < 15; ++n) { r = 3 + int(rand() * (2 * n + 1)); made = 1 + int(rand() * r);
    line = ""; for (d = 0; d < 5; ++d) line = line (1 + int(rand() * 6)) " ";
    line = line made " " (r - made); for (b = 0; b < 15; ++b) line = line " " s[b]; print line;
    do { b = int(rand() * 15) } while (s[b] != -1);
    s[b] = b < 6 ? (b + 1) * int(rand() * 6) : int(rand() * 31) } } }' > "$lines"
peak() {  # peak resident memory of a command in KiB
  /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1
}
# A person (Ann) and the computer in seat 2, the person entering box after box after two
# rolls, with H after each landing when asked for; the expert when asked for.
game_script() {  # hints expert
  printf 'seed 7\nwait 4500\ntap 120 200\nwait 1500\ntap 120 102\nwait 1500\ntype Ann\nwait 300\ntap 200 129\nwait 500\n'
  [ "$2" = 1 ] && printf 'tap 200 129\nwait 500\n'
  printf 'tap 174 217\nwait 2500\n'
  for y in 10 25 40 55 70 85 149 164 179 194 209 224 239 254 269; do
    for roll in 1 2; do
      printf 'tap 215 40\nwait 300\ntap 215 40\nwait 2500\n'
      [ "$1" = 1 ] && printf 'key h\nwait 300\n'
    done
    printf 'tap 40 %s\nwait 400\ntap 215 40\nwait 30000\n' "$y"
  done
  printf 'wait 5000\ntap 120 160\nwait 2000\nquit\n'
}
play_peak() {  # hints expert
  local dir
  dir=$(mktemp -d)
  game_script "$1" "$2" > "$dir/script.txt"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLOMAR_SCRIPT="$dir/script.txt" QUILLOMAR_USER_DIR="$dir" \
    peak "$build/quillomar"
  rm -rf "$dir"
}
printf '%-44s %10s\n' "run" "peak KiB"
printf '%-44s %10s\n' "a game on the table, no hints, classic" "$(play_peak 0 0)"
printf '%-44s %10s\n' "a game on the table, 30 hints, expert" "$(play_peak 1 1)"
printf '%-44s %10s\n' "simulate 2000, classic against classic" "$(peak "$analyse" simulate 2000 --seed 7 --seats 2)"
printf '%-44s %10s\n' "simulate 2000, expert against beginner" "$(peak "$analyse" simulate 2000 --seed 7 --duel expert beginner)"
printf '%-44s %10s\n' "3000 positions, the rules checker" "$(peak "$analyse" < "$lines")"
printf '%-44s %10s\n' "3000 positions, hint" "$(peak "$analyse" hint < "$lines")"
