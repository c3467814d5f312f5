#!/usr/bin/env bash
# The soak run: the sanitizer build of the game plays GAMES four-computer games back to
# back (scripted, on the virtual clock, at game speed 8) under AddressSanitizer and
# LeakSanitizer. It prints the resident memory after games 1, 10, 50, 100, ... and
# fails when the memory after the last game is more than 1 MiB above that after game
# 10, when a game does not end, or when the sanitizers report anything at exit.
#
#   scripts/soak.sh [GAMES]      (default 200; not part of scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-200}
[ "$games" -ge 10 ] || { echo "at least 10 games" >&2; exit 2; }
bash scripts/install-deps.sh
build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAR_SANITIZE=ON -DQUILLOMAR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillomar quillomar-data >/dev/null

run=$(mktemp -d "${TMPDIR:-/tmp}/quillomar-soak-XXXXXX")
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$run"' EXIT
cp -r "$build/data" "$run/install"
rm -f "$run/install/prefs" "$run/install/prefsUns" "$run/install/89"
mkdir -p "$run/user" "$run/device"
chmod 700 "$run/user"  # a player's folder open to others is refused
printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$run/install" >"$run/registry.ini"
# "prefs": volume 3, game speed 8.
printf '\0\0\0\0\3\0\0\10\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$run/user/prefs"

# To the menu, New game, four seats, each made a computer, Start; a game of four
# computers takes about 205 s of the virtual clock at speed 8. Then the results, the
# hall of fame, Back to the menu, New game (the seats as they were) and Start again.
{
  printf 'seed 7\nwait 4000\ntap 120 200\nwait 600\ntap 120 103\nwait 1000\n'
  printf 'tap 200 65\nwait 800\ntap 200 65\nwait 800\n'
  for y in 99 129 157 186; do printf 'tap 200 %d\nwait 300\n' "$y"; done
  printf 'tap 174 216\nwait 230000\n'
  for _ in $(seq 2 "$games"); do
    printf 'tap 120 100\nwait 2000\ntap 68 292\nwait 1000\ntap 120 103\nwait 1000\n'
    printf 'tap 174 216\nwait 230000\n'
  done
  printf 'tap 120 100\nwait 2000\ntap 68 292\nwait 1000\ntap 120 283\nwait 5000\n'
} >"$run/script.txt"

# A small quarantine, full within the first games: the allocator's own holding of
# freed blocks would otherwise grow for a long time and hide what the game holds.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=4:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLOMAR_SCRIPT="$run/script.txt" \
  QUILLOMAR_REGISTRY="$run/registry.ini" QUILLOMAR_DEVICE_ROOT="$run/device" \
  QUILLOMAR_USER_DIR="$run/user" QUILLOMAR_TRACE="$run/trace.txt" \
  "$build/quillomar" 2>"$run/stderr.txt" &
pid=$!

# The resident memory at the moment each game is over.
declare -A rss
seen=0
started=$(date +%s)
while kill -0 "$pid" 2>/dev/null; do
  over=$(grep -c ' game over$' "$run/trace.txt" 2>/dev/null || true)
  if [ "${over:-0}" -gt "$seen" ]; then
    now=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    for n in $(seq $((seen + 1)) "$over"); do rss[$n]=$now; done
    seen=$over
    case $seen in 1 | 10 | 50 | 100 | 150 | "$games") echo "game $seen: ${now} kB resident, $(($(date +%s) - started)) s" ;; esac
  fi
  sleep 0.05
done
status=0
wait "$pid" || status=$?

echo "games over: $seen of $games; exit status $status"
if [ -s "$run/stderr.txt" ]; then
  echo "standard error:" >&2
  head -40 "$run/stderr.txt" >&2
fi
[ "$status" -eq 0 ] && [ "$seen" -eq "$games" ] || exit 1
growth=$((rss[$games] - rss[10]))
echo "resident memory after game $games minus after game 10: ${growth} kB (at most 1024)"
[ "$growth" -le 1024 ]
