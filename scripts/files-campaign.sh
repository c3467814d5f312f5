#!/usr/bin/env bash
# The files campaign: the built program on the virtual clock against hostile files, each
# case a run of its own, with counts at the end. Not part of the default test run.
#   scripts/files-campaign.sh [BUILD_DIR] [JOBS]
# Cases: a FIFO in place of each data file and each saved file; saved files this user
# may not read (run as "nobody" when started as root); every single-bit flip of a saved
# game in progress ("prefsUns", 3,552 bits) and of a "stats" count; hostile player's
# folders. A run that does not end within its time limit counts as blocked.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
jobs=${2:-8}
program="$build/quillomar"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillomar-files-XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset QUILLOMAR_RECORD

menu='seed 3
wait 4000
key space
wait 600
'
# To the menu, the tips, a new game of one person, a throw and a score, then quit.
play="${menu}key f1
wait 1000
key escape
wait 1000
key down
key return
wait 1500
key shift+tab
key shift+tab
key return
wait 1500
key tab
key tab
key A
key n
key n
key return
wait 2500
key space
wait 2500
key space
wait 3000
key down
key return
wait 500
quit
"

# run NAME DATA_DIR USER_DIR SCRIPT [TIMEOUT]: one run in $work/NAME; its status in
# NAME/status (124 when it was stopped at the time limit), stderr in NAME/err.
run() {
    local name=$1 data=$2 user=$3 script=$4 limit=${5:-60}
    local dir="$work/$name"
    mkdir -p "$dir/device"
    chmod 700 "$dir/device"
    printf '%s' "$script" >"$dir/script"
    printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$data" >"$dir/registry.ini"
    (cd "$dir" && QUILLOMAR_SCRIPT="$dir/script" QUILLOMAR_REGISTRY="$dir/registry.ini" \
        QUILLOMAR_DEVICE_ROOT="$dir/device" QUILLOMAR_USER_DIR="$user" \
        QUILLOMAR_TRACE="$dir/trace" timeout -s KILL "$limit" "$program" 2>"$dir/err")
    echo $? >"$dir/status"
}

count() { # PATTERN: runs whose status file holds it
    grep -lx "$1" "$work"/$2/status 2>/dev/null | wc -l
}

echo "== FIFOs in place of each data file"
names=$(cd "$build/data" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
fifo_data=0
for n in $names; do
    d="$work/data-$n"
    cp -r "$build/data" "$d"
    rm -f "$d/$n"
    mkfifo "$d/$n"
    fifo_data=$((fifo_data + 1))
done
printf '%s\n' $names | xargs -P "$jobs" -I{} bash -c "$(declare -f run); work='$work' program='$program'; \
    mkdir -p '$work/fd-{}/user'; chmod 700 '$work/fd-{}/user'; \
    run 'fd-{}' '$work/data-{}' '$work/fd-{}/user' \"\$0\" 60" "$play"
blocked=$(count 137 'fd-*')
ended0=$(count 0 'fd-*')
ended6=$(count 6 'fd-*')
echo "data files: $fifo_data, blocked: $blocked, played to the end (0): $ended0, refused the start (6): $ended6"
for s in "$work"/fd-*/status; do
    st=$(cat "$s")
    [ "$st" = 0 ] || [ "$st" = 6 ] || echo "  other status $st: ${s%/status}"
done
rm -rf "$work"/data-*

echo "== FIFOs in place of each saved file"
for n in prefs prefsUns stats registry; do
    u="$work/fs-$n/user"
    mkdir -p "$u"
    chmod 700 "$u"
    if [ "$n" = registry ]; then
        mkdir -p "$work/fs-$n"
        run "fs-$n" "$build/data" "$u" "$play" 60
        rm -f "$work/fs-$n/registry.ini"
        mkfifo "$work/fs-$n/registry.ini"
        (cd "$work/fs-$n" && QUILLOMAR_SCRIPT="$work/fs-$n/script" QUILLOMAR_REGISTRY="$work/fs-$n/registry.ini" \
            QUILLOMAR_DEVICE_ROOT="$work/fs-$n/device" QUILLOMAR_USER_DIR="$u" \
            timeout -s KILL 60 "$program" 2>"$work/fs-$n/err")
        echo $? >"$work/fs-$n/status"
    else
        mkfifo "$u/$n"
        run "fs-$n" "$build/data" "$u" "$play" 60
    fi
    kept=no
    [ -p "$u/$n" ] || [ -p "$work/fs-$n/registry.ini" ] && kept=yes
    echo "  $n: status $(cat "$work/fs-$n/status"), FIFO left as it was: $kept, said: $(head -c 160 "$work/fs-$n/err" | tr '\n' '|')"
done

echo "== saved files this user may not read"
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
    for n in prefs prefsUns stats; do
        d="$work/nr-$n"
        u="$d/user"
        mkdir -p "$u" "$d/device"
        chmod 700 "$u" "$d/device"
        # A game saved by the player first, then one file given to another owner.
        run "nr-$n-first" "$build/data" "$u" "$play" 60
        cp "$u/$n" "$d/$n.before"
        chown -R nobody "$d"
        chown root "$u/$n"
        chmod 600 "$u/$n"
        printf '%s' "$play" >"$d/script"
        printf '[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n' "$build/data" >"$d/registry.ini"
        chown nobody "$d/script" "$d/registry.ini"
        (cd "$d" && setpriv --reuid=nobody --regid=nogroup --clear-groups env \
            QUILLOMAR_SCRIPT="$d/script" QUILLOMAR_REGISTRY="$d/registry.ini" \
            QUILLOMAR_DEVICE_ROOT="$d/device" QUILLOMAR_USER_DIR="$u" \
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$d" \
            timeout -s KILL 60 "$program" 2>"$d/err")
        status=$?
        same=no
        cmp -s "$u/$n" "$d/$n.before" && same=yes
        echo "  $n (root's, 0600): status $status, file unchanged: $same, said: $(head -c 160 "$d/err" | tr '\n' '|')"
    done
else
    echo "  (needs root and the user nobody: skipped)"
fi

echo "== every single-bit flip of a saved game in progress"
base="$work/flip-base"
mkdir -p "$base/user"
chmod 700 "$base/user"
run flip-base "$build/data" "$base/user" "$play" 60
good="$base/user/prefsUns"
python3 - "$good" "$work/flips" <<'PY'
import os, sys
good = open(sys.argv[1], 'rb').read()
os.makedirs(sys.argv[2], exist_ok=True)
for bit in range(len(good) * 8):
    b = bytearray(good)
    b[bit // 8] ^= 1 << (bit % 8)
    d = os.path.join(sys.argv[2], str(bit))
    os.makedirs(d, exist_ok=True)
    os.chmod(d, 0o700)
    open(os.path.join(d, 'prefsUns'), 'wb').write(b)
PY
ls "$work/flips" | xargs -P "$jobs" -I{} bash -c "$(declare -f run); work='$work' program='$program'; \
    run 'flip-{}' '$build/data' '$work/flips/{}' \"\$0\" 30" "${menu}quit
"
total=$(ls "$work/flips" | wc -l)
whole=$(grep -l "the game in progress reset" "$work"/flip-*/err 2>/dev/null | wc -l)
said=$(for d in "$work"/flip-*; do [ -s "$d/err" ] && echo; done | wc -l)
silent_changed=0
for b in $(ls "$work/flips"); do
    # The decoded game written back: a flip that changed what was kept but said nothing.
    if [ ! -s "$work/flip-$b/err" ] && ! cmp -s "$work/flips/$b/prefsUns" "$good"; then
        cmp -s <(head -c 170 "$work/flips/$b/prefsUns") <(head -c 170 "$good") || silent_changed=$((silent_changed + 1))
    fi
done
blocked=$(count 137 'flip-*')
echo "flips: $total, said on stderr: $said, the whole game in progress reset: $whole, hall of fame changed silently: $silent_changed, blocked: $blocked"
echo "what still resets the whole game in progress (flips):"
cat "$work"/flip-*/err 2>/dev/null | grep "the game in progress reset" |
    sed -E 's/.*offset [0-9]+: //; s/ of seat [0-9]//; s/ [0-9]+ is not playing/ N is not playing/' | sort | uniq -c | sort -rn
echo "what was mended alone (lines):"
cat "$work"/flip-*/err 2>/dev/null | grep -v "the game in progress reset" |
    sed -E 's/.*offset [0-9]+: //; s/ of seat [0-9]//; s/entry [0-9]+/entry N/; s/[0-9]+/N/g' | sort | uniq -c | sort -rn | head -25

echo "== a stats count flipped"
python3 - "$base/user/stats" "$work/sflips" <<'PY'
import os, sys, struct
good = bytearray(open(sys.argv[1], 'rb').read())
names = (len(good) - 4) // 64
# A file of six names (the one the game wrote, its name copied under other names).
six = bytearray(good[:4]) + b''.join(bytes([ord('A') + i]) + good[5:4 + 64] for i in range(6))
six[2:4] = struct.pack('<H', 6)
for bit in range(16):
    b = bytearray(six)
    b[2 + bit // 8] ^= 1 << (bit % 8)
    d = os.path.join(sys.argv[2], str(bit))
    os.makedirs(d, exist_ok=True)
    os.chmod(d, 0o700)
    open(os.path.join(d, 'stats'), 'wb').write(b)
PY
ls "$work/sflips" | xargs -P "$jobs" -I{} bash -c "$(declare -f run); work='$work' program='$program'; \
    run 'sflip-{}' '$build/data' '$work/sflips/{}' \"\$0\" 30" "${menu}quit
"
kept6=0
for b in $(ls "$work/sflips"); do
    grep -qE "holds 6 whole names of the|the 6 kept" "$work/sflip-$b/err" && kept6=$((kept6 + 1))
done
echo "count flips: 16, six names kept and said: $kept6"

echo "== hostile player's folders"
h="$work/hostile"
mkdir -p "$h"
: >"$h/a-file"
mkdir -p "$h/open" && chmod 755 "$h/open" && printf x >"$h/open/prefs.Ab12Cd"
mkdir -p "$h/other" && chmod 700 "$h/other" && printf x >"$h/other/prefs"
[ "$(id -u)" = 0 ] && chown nobody "$h/other"
mkdir -p "$h/group" && chmod 770 "$h/group"
ln -s "$h/open" "$h/link-to-open"
refused=0
tried=0
for dir in / "$h/a-file" "$h/open" "$h/other" "$h/group" "$h/link-to-open"; do
    tried=$((tried + 1))
    # The names in the folder and the bytes of its files (the folders' times move with
    # whatever else runs, "/" above all).
    listing() { ls -1A "$1" 2>/dev/null; find "$1" -maxdepth 1 -type f -newer "$h" 2>/dev/null; }
    before=$(listing "$dir" | md5sum)
    name="hostile-$tried"
    run "$name" "$build/data" "$dir" "${menu}quit
" 30
    after=$(listing "$dir" | md5sum)
    st=$(cat "$work/$name/status")
    [ "$st" = 4 ] && [ "$before" = "$after" ] && refused=$((refused + 1))
    echo "  $dir: status $st, untouched: $([ "$before" = "$after" ] && echo yes || echo no), said: $(head -c 140 "$work/$name/err" | tr '\n' '|')"
done
echo "hostile folders: $tried, refused with status 4 and left untouched: $refused"
