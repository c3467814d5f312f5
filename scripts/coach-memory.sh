#!/usr/bin/env bash
# Resident memory with the strategy table in use against without, side by side: whole
# simulated games of two classic seats against an expert and a beginner, and the rules
# checker's answers against the hints for the same positions (every stage of a game).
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
printf '%-44s %10s\n' "run" "peak KiB"
printf '%-44s %10s\n' "simulate 2000, classic against classic" "$(peak "$analyse" simulate 2000 --seed 7 --seats 2)"
printf '%-44s %10s\n' "simulate 2000, expert against beginner" "$(peak "$analyse" simulate 2000 --seed 7 --duel expert beginner)"
printf '%-44s %10s\n' "3000 positions, the rules checker" "$(peak "$analyse" < "$lines")"
printf '%-44s %10s\n' "3000 positions, hint" "$(peak "$analyse" hint < "$lines")"
