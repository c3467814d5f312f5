#!/usr/bin/env bash
# Makes the Debian package from a built folder (default: build), checks its file list
# and lintian's verdict, and, run as root, installs it with apt, plays a scripted game
# headless with the installed program, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/package/quillomar_*.deb)
echo "package.sh: made $deb" >&2

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/games/quillomar
  ./usr/lib/games/quillomar/libwakelet.so
  ./usr/share/games/quillomar/frm.rr
  ./usr/share/games/quillomar/bmps
  ./usr/share/games/quillomar/icon
  ./usr/share/games/quillomar/70
  ./usr/share/games/quillomar/strategy
  ./usr/share/applications/io.github.vantrel.Quillomar.desktop
  ./usr/share/metainfo/io.github.vantrel.Quillomar.metainfo.xml
  ./usr/share/man/man6/quillomar.6.gz
  ./usr/share/doc/quillomar/copyright
  ./usr/share/doc/quillomar/changelog.gz
  ./usr/share/icons/hicolor/scalable/apps/quillomar.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quillomar.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$contents" || { echo "package.sh: the package lacks $file" >&2; exit 1; }
done
# Nothing a game played in the build folder leaves behind.
if grep -E '/(prefs|prefsUns|89|\.stamp)$' <<<"$contents"; then
  echo "package.sh: the package holds a player's file" >&2
  exit 1
fi
dpkg-deb -f "$deb" Depends | grep -q libsdl || { echo "package.sh: Depends lacks SDL" >&2; exit 1; }
lintian --fail-on error,warning "$deb"

if [ "$(id -u)" -ne 0 ]; then
  echo "package.sh: not root, so the package is not installed (dpkg needs root); skipped" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
# The menu, the setup with two names, a roll, a score, and the end of the script.
cat >"$scratch/game.txt" <<'SCRIPT'
seed 4
wait 5000
tap 120 200
wait 1500
tap 120 103
wait 1500
tap 109 100
wait 300
type Ann
wait 300
tap 109 129
wait 300
type Bob
wait 300
tap 174 217
wait 3000
tap 215 41
wait 300
tap 215 41
wait 2500
tap 44 85
wait 400
SCRIPT
status=0
env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  QUILLOMAR_SCRIPT="$scratch/game.txt" QUILLOMAR_TRACE="$scratch/trace.txt" \
  /usr/games/quillomar 2>"$scratch/stderr.txt" || status=$?
ok=1
[ "$status" -eq 0 ] || { echo "package.sh: the installed game ended with status $status" >&2; ok=0; }
grep -q ' score 0 1015 ' "$scratch/trace.txt" || { echo "package.sh: no score in the trace" >&2; ok=0; }
grep -q ' shutdown done' "$scratch/trace.txt" || { echo "package.sh: no orderly end" >&2; ok=0; }
[ -s "$scratch/home/.local/share/quillomar/prefsUns" ] ||
  { echo "package.sh: no saved game in the player's folder" >&2; ok=0; }
ls /usr/share/games/quillomar | grep -qxE 'prefs|prefsUns|89' &&
  { echo "package.sh: the game wrote into its data folder" >&2; ok=0; }
[ "$ok" -eq 1 ] || cat "$scratch/stderr.txt" "$scratch/trace.txt" >&2

apt-get remove -y -qq -o DPkg::Lock::Timeout=300 quillomar >/dev/null
for left in /usr/games/quillomar /usr/share/games/quillomar /usr/lib/games/quillomar \
  /usr/share/applications/io.github.vantrel.Quillomar.desktop; do
  [ ! -e "$left" ] || { echo "package.sh: $left is left after the removal" >&2; ok=0; }
done
[ "$ok" -eq 1 ] || exit 1
echo "package.sh: installed, played a scripted game and removed cleanly" >&2
