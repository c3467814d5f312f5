#!/usr/bin/env python3
"""Side by side on one virtual display (Xvfb + openbox): the game against two floors,
a bare SDL program that opens the same window and paints once (bench_floor) and the
same with SDL_mixer open and idle (bench_floor --mixer), and for the drawing a floor
that moves one die-sized rectangle at the game's frame rate (bench_floor --move FPS).

Measures: resident memory in play and its peak; idle CPU and wakeups on the main menu
with its music and on a person's turn; CPU (and the X server's) while two computer
seats play; Space to the end of a computer's turn (20 hurries at speed 2); exec to the
first paint; a 5 ms click to the screen it opens. Prints each figure with its floor and
the ratio.

Usage: scripts/lean-bench.py [--build DIR] [--display N] [--runs N]
Run it on a calm machine (it prints the load) or pinned to idle cores: taskset -c 8-11 ...
"""
import argparse, os, random, re, shutil, signal, statistics, subprocess, sys, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("--build", default="build")
ap.add_argument("--display", default="59")
ap.add_argument("--runs", type=int, default=5, help="runs of each start-up figure")
ap.add_argument("--seconds", type=float, default=10.0, help="length of each CPU window")
ap.add_argument("--hurries", type=int, default=20, help="hurries, each in a game of its own")
args = ap.parse_args()

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.join(root, args.build) if not os.path.isabs(args.build) else args.build
game = os.path.join(build, "quillomar")
floor = os.path.join(build, "bench/floor/bench_floor")
probe = os.path.join(build, "bench/floor/xprobe")
counter = os.path.join(build, "bench/floor/libcount_presents.so")
for f in (game, floor, probe, counter):
    if not os.path.exists(f):
        sys.exit("lean-bench: %s is missing (build with the benchmarks)" % f)

scratch = tempfile.mkdtemp(prefix="lean-bench-")
display = ":" + args.display
env = dict(os.environ)
env.update(DISPLAY=display, SDL_AUDIODRIVER=env.get("SDL_AUDIODRIVER", "dummy"),
           SDL12COMPAT_WINDOW_SCALING="3")
for name in ("QUILLOMAR_SCRIPT", "QUILLOMAR_TRACE", "QUILLOMAR_USER_DIR", "QUILLOMAR_REGISTRY"):
    env.pop(name, None)
children = []
signal.signal(signal.SIGTERM, lambda *_: sys.exit("lean-bench: stopped"))


def cleanup():
    for p in reversed(children):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(3)
            except subprocess.TimeoutExpired:
                p.kill()
    shutil.rmtree(scratch, ignore_errors=True)


def start(cmd, extra=None, **kw):
    e = dict(env)
    if extra:
        e.update(extra)
    # A game's standard error stays in its folder, to say why a run stopped.
    err = open(os.path.join(extra["HOME"], "stderr.txt"), "w") if extra and "HOME" in extra \
        else subprocess.DEVNULL
    p = subprocess.Popen(cmd, env=e, stdout=subprocess.DEVNULL, stderr=err, **kw)
    children.append(p)
    return p


def ticks(pid):
    """CPU time in seconds of every thread of pid, and its context switches."""
    cpu, switches = 0, 0
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
            cpu += int(f.read().split()[0]) / 1e9
        with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return cpu, switches


def status(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0  # MiB
    return 0.0


def window(pid, seconds):
    """% of a core used by pid (and by the X server) over seconds; wakeups a second."""
    c0, s0 = ticks(pid)
    x0, _ = ticks(xvfb.pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    c1, s1 = ticks(pid)
    x1, _ = ticks(xvfb.pid)
    dt = time.monotonic() - t0
    return 100 * (c1 - c0) / dt, 100 * (x1 - x0) / dt, (s1 - s0) / dt


def presents(pid, path):
    os.kill(pid, signal.SIGRTMIN + 1)  # the counter's own signal
    time.sleep(0.05)
    with open(path) as f:
        updates, pixels = f.read().split()
    return int(updates), int(pixels)


def wait_trace(trace, pattern, timeout=30, count=1, must=True):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(trace) as f:
                if sum(1 for line in f if re.search(pattern, line)) >= count:
                    return True
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    if not must:
        return False
    try:
        tail = open(trace).read().splitlines()[-12:]
    except FileNotFoundError:
        tail = []
    sys.exit("lean-bench: no '%s' in the trace %s; it ends:\n  %s"
             % (pattern, trace, "\n  ".join(tail)))


def game_env(name):
    home = os.path.join(scratch, name)
    os.makedirs(os.path.join(home, "run"), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    return {"HOME": home, "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "QUILLOMAR_TRACE": os.path.join(home, "trace.txt"),
            "LD_PRELOAD": counter, "COUNT_PRESENTS_FILE": os.path.join(home, "presents.txt")}


def keys(pid, *names):
    subprocess.run([probe, "keys", str(pid)] + list(names), env=env, check=True)


def to_menu(pid, trace):
    wait_trace(trace, r" form 1600 enter")
    time.sleep(0.5)
    keys(pid, "space")
    wait_trace(trace, r" form 1400 enter")
    time.sleep(1.0)


def start_game(name):
    """The game on its main menu, with a player's folder of its own."""
    g = game_env(name)
    p = start([game], g)
    to_menu(p.pid, g["QUILLOMAR_TRACE"])
    return p, g, g["QUILLOMAR_TRACE"]


def new_game(p, trace, setup):
    """From the menu through the player setup (its keys) to the table; false when the
    table did not open (now and then a typed name is lost)."""
    keys(p.pid, "Down", "Return")
    wait_trace(trace, r" form 1200 enter")
    time.sleep(2.0)  # the setup's widgets take the keys once drawn
    keys(p.pid, *setup)
    return wait_trace(trace, r" form 1000 enter", timeout=15, must=False)





def ratio(a, b):
    return a / b if b > 0 else float("inf")


rows = []


def log(text):
    print("lean-bench: " + text, file=sys.stderr, flush=True)


def row(what, value, floor_value, unit, goal):
    rows.append((what, value, floor_value, unit, goal))


try:
    load0 = open("/proc/loadavg").read().split()[:3]
    xvfb = start(["Xvfb", display, "-screen", "0", "1280x1024x24", "-br", "-nolisten", "tcp"])
    time.sleep(1.0)
    start(["openbox"])
    time.sleep(1.0)

    log("first paint")
    # Exec to first paint.
    def paint(cmd, extra=None):
        e = dict(env)
        if extra:
            e.update(extra)
        out = subprocess.run([probe, "paint"] + cmd, env=e, capture_output=True, text=True)
        return float(out.stdout.strip() or -1)

    bare = [paint([floor]) for _ in range(args.runs)]
    first = []
    for i in range(args.runs):
        g = game_env("paint%d" % i)
        g.pop("LD_PRELOAD")
        first.append(paint([game], g))
    row("exec to first paint (median)", statistics.median(first), statistics.median(bare), "ms",
        1.25)

    log("floors at rest")
    # The floors at rest.
    f = start([floor, "--mixer"])
    time.sleep(2.0)
    fcpu, _, fwake = window(f.pid, args.seconds)
    frss, fhwm = status(f.pid, "VmRSS"), status(f.pid, "VmHWM")
    f.terminate(); f.wait()
    b = start([floor])
    time.sleep(2.0)
    brss = status(b.pid, "VmRSS")
    b.terminate(); b.wait()

    log("menu")
    # The game: menu with its music, a quick click, then two computer seats.
    p, g, trace = start_game("computers")
    mcpu, _, mwake = window(p.pid, args.seconds)
    menu_rss = status(p.pid, "VmRSS")
    log("clicks")
    out = subprocess.run([probe, "click", str(p.pid), str(3 * 120), str(3 * 139), "10"],
                         env=env, capture_output=True, text=True)
    clicks = [float(line.split()[0]) for line in out.stdout.splitlines() if line.strip()]
    first_changes = [float(line.split()[1]) for line in out.stdout.splitlines() if line.strip()]
    time.sleep(1.0)
    log("two computers")
    # Both seats' toggles to the computer, then Start.
    computers = ["Tab", "Return", "Tab", "Tab", "Return", "Tab", "Tab", "Return"]
    if not new_game(p, trace, computers):
        wait_trace(trace, r" form 1000 enter")  # says where it stopped
    time.sleep(3.0)
    u0, px0 = presents(p.pid, g["COUNT_PRESENTS_FILE"])
    t0 = time.monotonic()
    ccpu, cx, cwake = window(p.pid, args.seconds)
    u1, px1 = presents(p.pid, g["COUNT_PRESENTS_FILE"])
    rate = (u1 - u0) / (time.monotonic() - t0)
    play_rss = status(p.pid, "VmRSS")
    hwm = status(p.pid, "VmHWM")
    p.terminate(); p.wait()

    log("hurries")
    # One hurry covers every computer seat up to a person's turn: with two computer seats
    # it ends the game, so each hurry is made in a game of its own, at another moment of
    # the first turn (the probe's seed).
    hurries = []
    for i in range(args.hurries):
        h, _, htrace = start_game("hurry%d" % i)
        if new_game(h, htrace, computers):
            out = subprocess.run([probe, "hurry", str(h.pid), htrace, "1", str(i + 1)], env=env,
                                 capture_output=True, text=True)
            hurries += [float(x) for x in out.stdout.split() if float(x) >= 0]
            play_rss = max(play_rss, status(h.pid, "VmRSS"))
            hwm = max(hwm, status(h.pid, "VmHWM"))
        h.terminate(); h.wait()

    log("moving floor")
    # The floor that moves a die at the game's frame rate.
    fps = max(1, round(rate))
    m = start([floor, "--move", str(fps)])
    time.sleep(2.0)
    mvcpu, mvx, _ = window(m.pid, args.seconds)
    m.terminate(); m.wait()

    log("a person's turn")
    # A person's turn.
    # "Ann" in the first seat, the second seat's toggle to the computer, then Start.
    p, g, trace = start_game("person")
    tcpu, twake = 0.0, 0.0
    if new_game(p, trace, ["a", "n", "n", "Tab", "Tab", "Tab", "Return", "Tab", "Tab", "Return"]):
        time.sleep(2.0)
        tcpu, _, twake = window(p.pid, args.seconds)
    else:
        log("the person's table did not open (the typed name was lost): its row is left out")
    p.terminate(); p.wait()
    load1 = open("/proc/loadavg").read().split()[:3]

    row("resident memory in play", play_rss, frss, "MiB", "+4")
    row("resident memory, peak", hwm, fhwm, "MiB", "+4")
    row("resident memory on the menu", menu_rss, frss, "MiB", "")
    row("idle CPU, menu with music", mcpu, fcpu, "% core", 1.2)
    if tcpu:
        row("idle CPU, a person's turn", tcpu, fcpu, "% core", 1.2)
    row("wakeups/s, menu", mwake, fwake, "/s", "")
    if twake:
        row("wakeups/s, a person's turn", twake, fwake, "/s", "")
    row("CPU, two computer seats (game)", ccpu, mvcpu, "% core", 1.5)
    row("CPU, two computer seats (game + X)", ccpu + cx, mvcpu + mvx, "% core", "")
    if hurries:
        row("Space to turn end, median (n=%d)" % len(hurries), statistics.median(hurries), 0, "ms", "")
        row("Space to turn end, worst", max(hurries), 0, "ms", "<=100")
    if clicks:
        row("5 ms click, first change, median (n=%d)" % len(first_changes),
            statistics.median(first_changes), 0, "ms", "<=10")
        row("5 ms click, first change, worst", max(first_changes), 0, "ms", "<=30")
        row("5 ms click, its new screen, median", statistics.median(clicks), 0, "ms", "")
        row("5 ms click, its new screen, worst", max(clicks), 0, "ms", "")

    print("load average before %s, after %s; %d cores; bare SDL floor resident %.1f MiB"
          % (" ".join(load0), " ".join(load1), os.cpu_count(), brss))
    print("game presents %.1f updates/s while the computer plays; the moving floor runs at %d/s"
          % (rate, fps))
    print("%-40s %10s %10s %8s  %s" % ("figure", "game", "floor", "ratio", "goal"))
    for what, value, floor_value, unit, goal in rows:
        if floor_value:
            if unit == "MiB":
                rel = "%+.1f" % (value - floor_value)
            else:
                rel = "%.2fx" % ratio(value, floor_value)
            print("%-40s %10.2f %10.2f %8s  %s %s" % (what, value, floor_value, rel, goal, unit))
        else:
            print("%-40s %10.1f %10s %8s  %s" % (what, value, "-", "", goal))
    print("first paint runs: game %s, floor %s" % (first, bare))
    print("clicks (release to the screen they open): %s" % clicks)
    print("clicks (release to the first change of the picture): %s" % first_changes)
    print("hurries: %s" % hurries)
finally:
    cleanup()
