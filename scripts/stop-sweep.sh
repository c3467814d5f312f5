#!/usr/bin/env bash
# Every saved game goes on: a game of a person and a computer seat is stopped (SIGTERM,
# sent by the script's "terminate" at whatever wait the program is in; or the end of its
# script, a request to stop queued as a closed window's) or loses its display (the
# scripted stand-in that takes the same save path) at every STEP ms of game time through
# the person's first turn and the computer's turn that follows; each saved game is then
# resumed (Continue) and played to its end by keys. Counts tried, resumed (the table opened on the saved
# game and a score was entered) and finished (the game over). Scripted runs on the
# virtual clock; not part of the test suite.
#   scripts/stop-sweep.sh [BUILD_DIR] [STEP_MS] [JOBS]
# Failing cases are kept under $QUILLOMAR_SWEEP_KEEP (default /tmp/stop-sweep-failed);
# QUILLOMAR_SWEEP_KINDS="signal close display" (the default) chooses the kinds run.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
step=${2:-10}
jobs=${3:-8}
keep=${QUILLOMAR_SWEEP_KEEP:-/tmp/stop-sweep-failed}
mkdir -p "$keep"

exec python3 - "$build" "$step" "$jobs" "$keep" <<'PYTHON'
import os, shutil, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

build, step, jobs, keep = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]

# To the main menu; the setup with two seats: seat 1 the person "a", seat 2 the computer.
MENU = [("wait", 4000), ("tap 120 200", 0), ("wait", 600)]
SETUP = MENU + [("tap 120 103", 0), ("wait", 1000), ("tap 38 276", 0), ("wait", 200),
                ("tap 200 129", 0), ("wait", 300), ("tap 174 217", 0), ("wait", 1500)]
# The person's turn (Roll, Stop, the first box, Next) and the computer's whole turn.
TURNS = [("tap 215 41", 0), ("wait", 1000), ("tap 215 41", 0), ("wait", 2500),
         ("tap 44 10", 0), ("wait", 800), ("tap 215 41", 0), ("wait", 12000)]
# Plays whatever turn is on: Space presses Roll, Stop or Next (or hurries the computer),
# Down and Return enter the first open box once the throws are used up.
CYCLE = "key space\nwait 2600\nkey down\nkey return\nwait 600\n"
RESUME = "seed 5\nwait 4000\ntap 120 200\nwait 600\ntap 120 67\nwait 1500\n" + CYCLE * 160


def script_until(stop_at, last):
    """The set-up and the turns up to stop_at ms after the first action, then `last`."""
    out, now = ["seed 5"], 0
    for action, ms in SETUP + TURNS:
        if action == "wait":
            take = min(ms, stop_at - now)
            if take > 0:
                out.append("wait %d" % take)
                now += take
            if now >= stop_at:
                break
        else:
            out.append(action)
    if now < stop_at:
        out.append("wait %d" % (stop_at - now))
    if last:
        out.append(last)
    return "\n".join(out) + "\n"


def table_opens():
    return sum(ms for a, ms in SETUP if a == "wait")


def run(folder, script, env_extra=None):
    path = os.path.join(folder, "script")
    with open(path, "w") as f:
        f.write(script)
    trace = os.path.join(folder, "trace")
    if os.path.exists(trace):
        os.rename(trace, trace + ".first")
    env = dict(os.environ)
    for k in list(env):
        if k.startswith("XDG_") or k == "DISPLAY":
            del env[k]
    env.update({
        "HOME": folder, "XDG_RUNTIME_DIR": folder,
        "QUILLOMAR_USER_DIR": os.path.join(folder, "user"),
        "QUILLOMAR_REGISTRY": os.path.join(folder, "registry"),
        "QUILLOMAR_DEVICE_ROOT": os.path.join(folder, "device"),
        "QUILLOMAR_SCRIPT": path, "QUILLOMAR_TRACE": trace,
        "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
    })
    with open(os.path.join(folder, "stderr"), "a") as err:
        try:
            p = subprocess.run([os.path.join(build, "quillomar")], env=env, stderr=err,
                               stdout=subprocess.DEVNULL, timeout=300)
            status = p.returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
    with open(trace) as f:
        return status, f.read().splitlines()


def one(case):
    kind, at = case
    folder = tempfile.mkdtemp(prefix="sweep-")
    for d in ("install", "device", "user"):
        os.mkdir(os.path.join(folder, d), 0o700)
    # The strategy table (48 MB, only ever read) is linked, not copied for every case.
    shutil.copytree(os.path.join(build, "data"), os.path.join(folder, "install"),
                    dirs_exist_ok=True, ignore=shutil.ignore_patterns("strategy"))
    table = os.path.join(build, "data", "strategy")
    if os.path.exists(table):
        os.symlink(os.path.abspath(table), os.path.join(folder, "install", "strategy"))
    for name in ("prefs", "prefsUns", "89"):
        p = os.path.join(folder, "install", name)
        if os.path.exists(p):
            os.remove(p)
    with open(os.path.join(folder, "registry"), "w") as f:
        f.write("[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=%s\n"
                % os.path.join(folder, "install"))
    last = {"signal": "terminate", "display": "lose display", "close": None}[kind]
    first_status, _ = run(folder, script_until(table_opens() + at, last))
    status, lines = run(folder, RESUME)
    events = [l.split(" ", 1)[1] for l in lines if " " in l]
    resumed = "form 1000 enter" in events and any(e.startswith("score ") for e in events)
    finished = resumed and "game over" in events and status == 0
    expected_first = 5 if kind == "display" else 0
    ok = finished and first_status == expected_first
    if ok and not os.environ.get("QUILLOMAR_SWEEP_KEEP_ALL"):
        shutil.rmtree(folder)
    else:
        shutil.move(folder, os.path.join(keep, "%s-%05d" % (kind, at)))
    return kind, at, first_status, resumed, finished


turn_ms = sum(ms for a, ms in TURNS if a == "wait")
kinds = os.environ.get("QUILLOMAR_SWEEP_KINDS", "signal close display").split()
cases = [(kind, at) for kind in kinds for at in range(0, turn_ms + 1, step)]
counts = {}
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for done, (kind, at, first, resumed, finished) in enumerate(pool.map(one, cases), 1):
        if done % 250 == 0:
            print("%d of %d cases" % (done, len(cases)), file=sys.stderr, flush=True)
        c = counts.setdefault(kind, [0, 0, 0, 0])
        c[0] += 1
        c[1] += resumed
        c[2] += finished
        c[3] += first == (5 if kind == "display" else 0)
        if not finished:
            print("%s at %d ms: first run %s, resumed %s, finished %s"
                  % (kind, at, first, resumed, finished), flush=True)
print("%-8s %8s %10s %8s %9s" % ("kind", "tried", "ended ok", "resumed", "finished"))
for kind, (tried, resumed, finished, first_ok) in counts.items():
    print("%-8s %8d %10d %8d %9d" % (kind, tried, first_ok, resumed, finished))
sys.exit(0 if all(c[0] == c[2] == c[3] for c in counts.values()) else 1)
PYTHON
