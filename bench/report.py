"""Every benchmark of the game in one run, each goal as a ratio measured in
that same run; prints a table and writes it as JSON.

    python3 bench/report.py [--build DIR] [--out FILE] [--quick]

(scripts/bench.sh builds what is needed and runs this.) A benchmark that is
not built, or fails, is a row saying so; the others still run.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_sessions  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCUMMVM = shutil.which("scummvm") or "/usr/games/scummvm"

# The goals (what the game is held to), each against a figure of the same run.
WALKTHROUGH_FASTER = 10_000   # x its own game time, at least
SAVE_PER_FSYNC = 2.0          # x one write+fsync of a small file, at most
UNCHANGED_FRAME_S = 20e-6
BUSIEST_FRAME_S = 4e-3
FIRST_FRAME_PER_SCUMMVM = 0.3
PEAK_MEMORY_PER_SCUMMVM = 0.25
# Over an hour of play the last tenth may not exceed the first by more than
# this (the figures of one run wobble by a few per cent; a leak does not).
HOUR_MEMORY_GROWTH = 1.05
HOUR_SAVE_GROWTH = 1.25
WEB_BYTES = 1_000_000
WEB_FIRST_S, WEB_REPEAT_S = 0.300, 0.150

# Which Google Benchmarks answer which goal: the first name that matches.
NAMES = {
    "walkthrough": [r"^BM_WalkthroughProcess"],
    "fsync": [r"[Ff][Ss]ync"],
    "store_commit": [r"^BM_SaveVersusFlush/wal", r"^BM_CommitSave"],
    "game_save": [r"^BM_SaveFunWithCommit"],
    "unchanged": [r"Unchanged"],
    "busiest": [r"BusiestChanged", r"ChangedFrame", r"RenderBusiest"],
    "content": [r"Content"],
    "hour": [r"^BM_HourSession"],
}
HOUR_FILTER = "^BM_HourSession"


def entry_stats(e):
    """min/median/max of a benchmark's runs, or the ones it reported itself."""
    return e.get("spread") or stats(e["times"])


def stats(xs):
    xs = [x for x in xs if x is not None]
    if not xs:
        return None
    return {"min": min(xs), "median": statistics.median(xs), "max": max(xs), "n": len(xs)}


def fmt_time(s):
    if s is None:
        return "-"
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if abs(s) >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"


def fmt_kb(kb):
    return "-" if kb is None else (f"{kb / 1024:.1f} MB" if kb >= 1024 else f"{kb:.0f} kB")


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, figures=None, unit="s", goal="", ratio=None, met=None, status=None, note="", **extra):
        """figures: {"min","median","max"} in `unit` (s, kB or x); ratio in
        the goal's terms; met True/False (None: no goal)."""
        if status is None:
            status = "" if met is None else ("met" if met else "NOT met")
        row = {"benchmark": name, "unit": unit, "goal": goal, "ratio": ratio, "status": status, "note": note}
        row.update(figures or {"min": None, "median": None, "max": None})
        row.update(extra)
        self.rows.append(row)
        return row

    def missing(self, name, goal="", why="not built"):
        return self.add(name, goal=goal, status=why)

    def print(self, out=sys.stdout):
        def cell(row, key):
            v = row.get(key)
            if v is None:
                return "-"
            if row["unit"] == "s":
                return fmt_time(v)
            if row["unit"] == "x":
                return f"{v:.3g}x"
            return fmt_kb(v)
        head = ("benchmark", "min", "median", "max", "goal", "ratio", "")
        lines = [head]
        for r in self.rows:
            ratio = "-" if r["ratio"] is None else f"{r['ratio']:.3g}x"
            lines.append((r["benchmark"], cell(r, "min"), cell(r, "median"), cell(r, "max"), r["goal"], ratio,
                          r["status"]))
        widths = [max(len(str(line[i])) for line in lines) for i in range(len(head))]
        for n, line in enumerate(lines):
            print("  ".join(str(c).ljust(w) if i in (0, 4, 6) else str(c).rjust(w)
                            for i, (c, w) in enumerate(zip(line, widths))).rstrip(), file=out)
            if n == 0:
                print("  ".join("-" * w for w in widths), file=out)
        for r in self.rows:
            if r["note"]:
                print(f"  {r['benchmark']}: {r['note']}", file=out)


# ---------------------------------------------------------------- Google Benchmark

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def run_google_benchmarks(binary, out_json, repetitions, quick, env, name_filter):
    """The benchmarks of keyhole_bench that name_filter selects, repeated;
    returns {name: {"times": [s], "counters": {counter: [values]}, "error":
    str|None}} from the repetitions, and the machine's description."""
    args = [binary, f"--benchmark_filter={name_filter}", f"--benchmark_repetitions={repetitions}",
            "--benchmark_display_aggregates_only=true", f"--benchmark_out={out_json}",
            "--benchmark_out_format=json"]
    if quick:
        args.append("--benchmark_min_time=0.02")
    print("running", " ".join([os.path.relpath(binary)] + args[1:]), flush=True)
    if os.path.exists(out_json):
        os.remove(out_json)
    rc = subprocess.run(args, env=env, check=False).returncode
    try:
        with open(out_json) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {f"keyhole_bench --benchmark_filter={name_filter}": {
            "times": [], "counters": {}, "error": f"stopped with exit code {rc}, no report"}}, {}
    found = {}
    for b in data.get("benchmarks", []):
        # The benchmark and its argument (BM_SaveVersusFlush/wal), without
        # the run settings Google Benchmark appends (repeats, min_time...).
        parts = b.get("run_name", b["name"]).split("/")
        name = "/".join([parts[0]] + [x for x in parts[1:] if not re.match(
            r"(repeats|min_time|iterations|threads):|(manual|real)_time$", x)])
        entry = found.setdefault(name, {"times": [], "counters": {}, "error": None})
        if b.get("error_occurred"):
            entry["error"] = b.get("error_message", "failed")
            continue
        if b.get("run_type") == "aggregate":
            # A benchmark that reports only its aggregates (min, median, max
            # of its own repetitions) gives them here instead of each run.
            kind = b.get("aggregate_name")
            if kind in ("min", "median", "max"):
                entry.setdefault("aggregates", {})[kind] = b["real_time"] * TO_SECONDS[b.get("time_unit", "ns")]
                for k, v in b.items():
                    if k in ("ratio", "save_us", "flush_us") and isinstance(v, (int, float)):
                        entry.setdefault("aggregate_counters", {}).setdefault(k, {})[kind] = v
                entry["repetitions"] = b.get("repetitions", 0)
            continue
        entry["times"].append(b["real_time"] * TO_SECONDS[b.get("time_unit", "ns")])
        skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name",
                "aggregate_unit", "label", "error_occurred", "error_message"}
        for k, v in b.items():
            if k not in skip and isinstance(v, (int, float)):
                entry["counters"].setdefault(k, []).append(v)
    for entry in found.values():
        agg = entry.pop("aggregates", None)
        if not entry["times"] and agg and len(agg) == 3:
            entry["spread"] = {"min": agg["min"], "median": agg["median"], "max": agg["max"],
                               "n": entry.get("repetitions", 0)}
    return found, data.get("context", {})


def pick(found, key):
    for pattern in NAMES[key]:
        for name in sorted(found):
            if re.search(pattern, name):
                return name
    return None


def google_rows(table, found):
    used = set()

    def timed(key, label, goal_s=None, goal_text=""):
        name = pick(found, key)
        if not name:
            table.missing(label, goal_text)
            return None
        used.add(name)
        e = found[name]
        if e["error"]:
            table.missing(f"{label} ({name})", goal_text, "error: " + e["error"])
            return None
        s = entry_stats(e)
        met = None if goal_s is None else s["median"] <= goal_s
        ratio = None if goal_s is None else s["median"] / goal_s
        table.add(f"{label} ({name})", s, "s", goal_text, ratio, met)
        return s

    # The walkthrough as a process against the game time it played.
    name = pick(found, "walkthrough")
    label = "walkthrough as a process"
    goal = f">= {WALKTHROUGH_FASTER:,}x its game time"
    if not name:
        table.missing(label, goal)
    elif found[name]["error"]:
        table.missing(label, goal, "error: " + found[name]["error"])
    else:
        used.add(name)
        e = found[name]
        game_s = statistics.median(e["counters"].get("game_time_s", [0]))
        s = stats(e["times"])
        faster = game_s / s["median"] if s["median"] else None
        table.add(f"{label} ({name})", s, "s", goal, faster, faster is not None and faster >= WALKTHROUGH_FASTER,
                  note=f"game time {game_s:.1f} s from the run's last dump; ratio = game time / median",
                  game_time_s=game_s)

    # Content load: whatever the content benchmarks are; no goal of their own.
    content = [n for n in sorted(found) if any(re.search(p, n) for p in NAMES["content"])]
    if not content:
        table.missing("content load")
    for n in content:
        used.add(n)
        e = found[n]
        if e["error"]:
            table.missing(f"content load ({n})", "", "error: " + e["error"])
        else:
            table.add(f"content load ({n})", entry_stats(e), "s")

    # Saves against one write+fsync of a small file.
    # (only when a benchmark of its own is there: the save benchmarks time one beside each save)
    fsync = timed("fsync", "one write+fsync of a small file") if pick(found, "fsync") else None
    for key, label in (("store_commit", "store commit of a save"), ("game_save", "the game's save with its commit")):
        n = pick(found, key)
        goal = f"<= {SAVE_PER_FSYNC:g}x one fsync"
        if not n or found[n]["error"]:
            if n:
                used.add(n)
            table.missing(label, goal, "error: " + found[n]["error"] if n else "not built")
            continue
        used.add(n)
        s = entry_stats(found[n])
        same_loop = found[n].get("aggregate_counters", {}).get("ratio")
        if same_loop and len(same_loop) == 3:
            # The benchmark timed a write+fsync next to every save: its own ratio.
            ratio = same_loop["median"]
            table.add(f"{label} ({n})", {**same_loop, "n": s["n"]}, "x", goal, ratio, ratio <= SAVE_PER_FSYNC,
                      note="save over one write+fsync of a small file in the same folder, timed in the same loop")
        elif fsync:
            ratio = s["median"] / fsync["median"]
            table.add(f"{label} ({n})", s, "s", goal, ratio, ratio <= SAVE_PER_FSYNC)
        else:
            table.add(f"{label} ({n})", s, "s", goal, status="no fsync figure to compare")

    timed("unchanged", "unchanged window frame", UNCHANGED_FRAME_S, "<= 20 us")
    timed("busiest", "busiest changed frame", BUSIEST_FRAME_S, "<= 4 ms")

    # An hour of play: the last tenth against the first.
    n = pick(found, "hour")
    if not n or found[n]["error"]:
        for label in ("hour of play: memory (RSS)", "hour of play: heap in use", "hour of play: save per flush"):
            table.missing(label, "no growth", "error: " + found[n]["error"] if n else "not built")
    else:
        used.add(n)
        c = found[n]["counters"]

        def growth(label, first_key, last_key, unit, limit):
            first, last = stats(c.get(first_key, [])), stats(c.get(last_key, []))
            if not first or not last:
                table.missing(label, "" if limit is None else f"<= {limit:g}x first tenth", "no figures")
                return
            ratio = last["median"] / first["median"] if first["median"] else None
            scale = 1e-6 if unit == "s" else 1  # the save's counters are in microseconds
            shown = {k: v * scale if k != "n" else v for k, v in last.items()}
            first_shown = {"kB": fmt_kb, "s": fmt_time}.get(unit, lambda v: f"{v:.3g}x")(first["median"] * scale)
            goal = "" if limit is None else f"<= {limit:g}x first tenth"
            met = None if limit is None else ratio is not None and ratio <= limit
            table.add(label, shown, unit, goal, ratio, met,
                      note=f"last tenth of the hour shown; first tenth {first_shown} (median of runs)",
                      first_tenth=first["median"] * scale, last_tenth=last["median"] * scale)

        growth("hour of play: memory (RSS)", "rss_first_decile_kB", "rss_last_decile_kB", "kB", HOUR_MEMORY_GROWTH)
        growth("hour of play: heap in use", "heap_first_decile_kB", "heap_last_decile_kB", "kB", HOUR_MEMORY_GROWTH)
        growth("hour of play: save per flush", "save_per_flush_first_decile", "save_per_flush_last_decile", "x",
               HOUR_SAVE_GROWTH)
        if "first_tenth" in table.rows[-1]:
            table.rows[-1]["note"] = ("a save's time over one write+fsync of a small file timed right after it (a "
                                      "busy disk slows both); last tenth shown; first tenth %.3gx"
                                      % table.rows[-1]["first_tenth"])
        # The bare time of a save, as figures: on a shared disk it swings with the others' writes.
        growth("hour of play: save cost", "save_first_decile_us", "save_last_decile_us", "s", None)
        blocks = {}
        for k, v in c.items():
            m = re.match(r"(rss_kB|heap_kB|save_us)_to_(\d+)min", k)
            if m:
                blocks.setdefault(int(m.group(2)), {})[m.group(1)] = statistics.median(v)
        table.rows[-1]["per_10_min"] = [dict(minute=k, **blocks[k]) for k in sorted(blocks)]
        table.rows[-1]["saves"] = statistics.median(c.get("saves", [0]))

    # Everything else keyhole_bench holds, as figures.
    for n in sorted(found):
        if n in used:
            continue
        e = found[n]
        if e["error"]:
            table.missing(n, "", "error: " + e["error"])
        else:
            peak = e["counters"].get("peak_rss_kB")
            table.add(n, entry_stats(e), "s",
                      note=f"peak_rss_kB {statistics.median(peak):.0f} (median)" if peak else "")


# ---------------------------------------------------------------- the window under Xvfb

def start_xvfb(size):
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None, None
    for n in range(57, 120):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        proc = subprocess.Popen([xvfb, f":{n}", "-screen", "0", size, "-nolisten", "tcp", "-br", "-noreset"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end and proc.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                try:
                    return proc, x_sessions.Screen(f":{n}")
                except RuntimeError:
                    pass
            time.sleep(0.05)
        proc.terminate()
        proc.wait()
    return None, None


def window_rows(table, screen, keyhole, runs, hold_s, warm):
    goal_ff = f"<= {FIRST_FRAME_PER_SCUMMVM:g}x ScummVM's"
    goal_mem = f"<= {PEAK_MEMORY_PER_SCUMMVM:g}x ScummVM's"
    if screen is None:
        for label, goal in (("first presented frame", goal_ff), ("peak memory", goal_mem)):
            table.missing(f"window under Xvfb: {label}", goal, "no Xvfb")
        return
    display = screen.name
    programs = {"Keyhole": [keyhole, "--size", "800x480"] if keyhole and os.path.exists(keyhole) else None,
                "ScummVM": [SCUMMVM] if os.path.exists(SCUMMVM) else None}
    results = {k: [] for k in programs}
    homes = tempfile.mkdtemp(prefix="keyhole-bench-homes-")
    try:
        # Taking turns, so that a slower stretch of the machine falls on both;
        # the first round (disk caches) is not counted.
        for i in range(runs + (1 if warm else 0)):
            for name, argv in programs.items():
                if not argv:
                    continue
                home = tempfile.mkdtemp(dir=homes)  # an empty home for every run
                env = {"PATH": "/usr/bin:/bin:/usr/games", "HOME": home, "DISPLAY": display,
                       "SDL_AUDIODRIVER": "dummy", "LANG": "C.UTF-8"}
                r = x_sessions.run_session(screen, argv, env, hold_s)
                if i >= (1 if warm else 0):
                    results[name].append(r)
    finally:
        shutil.rmtree(homes, ignore_errors=True)
    for key, label, unit, limit, goal in (("first_frame_ms", "first presented frame", "s", FIRST_FRAME_PER_SCUMMVM,
                                           goal_ff),
                                          ("peak_kB", "peak memory", "kB", PEAK_MEMORY_PER_SCUMMVM, goal_mem)):
        figures = {}
        for name in programs:
            runs_ok = [r for r in results[name] if not r["error"]]
            if not programs[name]:
                table.missing(f"window under Xvfb: {label}, {name}", goal if name == "Keyhole" else "", "not built"
                              if name == "Keyhole" else "not installed")
                continue
            if not runs_ok:
                errs = sorted({r["error"] for r in results[name]})
                table.missing(f"window under Xvfb: {label}, {name}", "", "error: " + "; ".join(errs))
                continue
            values = [r[key] / 1000 if key == "first_frame_ms" else r[key] for r in runs_ok]
            figures[name] = stats(values)
        if "Keyhole" in figures:
            ours, theirs = figures["Keyhole"], figures.get("ScummVM")
            ratio = ours["median"] / theirs["median"] if theirs else None
            table.add(f"window under Xvfb: {label}, Keyhole", ours, unit, goal, ratio,
                      None if ratio is None else ratio <= limit,
                      status=None if theirs else "no ScummVM figure to compare")
        if "ScummVM" in figures:
            table.add(f"window under Xvfb: {label}, ScummVM launcher", figures["ScummVM"], unit)
    table.rows[-1]["note"] = (f"{runs} run{'s' if runs != 1 else ''} each, turn about, each held {hold_s:g} s after its first frame, then "
                              f"ended; first frame seen on the X server ({screen.method} read-back, more than two "
                              "colours on the screen); peak = max(wait4 ru_maxrss, sum of VmHWM over the tree)")


# ---------------------------------------------------------------- the browser build

def web_rows(table, runs):
    site = os.path.join(REPO, "build/web/site")
    labels = [("web: bytes a player downloads", f"<= {WEB_BYTES / 1e6:g} MB"),
              ("web: first interactive frame, first visit", f"<= {WEB_FIRST_S * 1000:g} ms"),
              ("web: first interactive frame, repeat visit", f"<= {WEB_REPEAT_S * 1000:g} ms")]
    why = None
    if not os.path.exists(os.path.join(site, "service-worker.js")):
        why = "not built"
    elif not shutil.which("node") or not os.path.exists(os.path.join(REPO, "tests/web/node_modules/playwright-core")):
        why = "no node or playwright-core"
    if why:
        for label, goal in labels:
            table.missing(label, goal, why)
        return
    print(f"running node bench/web_bench.mjs --runs {runs}", flush=True)
    p = subprocess.run(["node", os.path.join(REPO, "bench/web_bench.mjs"), "--site", site, "--runs", str(runs)],
                       capture_output=True, text=True, cwd=REPO)
    sys.stdout.write(p.stdout)
    text = p.stdout
    kept = re.search(r"([\d.]+) KB as served \(\+ the service worker ([\d.]+) KB\)", text)
    if p.returncode != 0 or not kept:
        err = (p.stderr.strip().splitlines() or ["no figures in its output"])[-1]
        for label, goal in labels:
            table.missing(label, goal, "error: " + err[:80])
        return
    total_kb = (float(kept.group(1)) + float(kept.group(2)))
    table.add(labels[0][0], {"min": total_kb, "median": total_kb, "max": total_kb}, "kB", labels[0][1],
              total_kb * 1024 / WEB_BYTES, total_kb * 1024 <= WEB_BYTES,
              note="the site as kept offline, as served (brotli or gzip), with the service worker")
    for (label, goal), row, limit in ((labels[1], "first interactive frame, first", WEB_FIRST_S),
                                      (labels[2], "first interactive frame, repeat", WEB_REPEAT_S)):
        m = re.search(re.escape(row) + r"\s+min\s+([\d.]+) ms\s+median\s+([\d.]+) ms\s+max\s+([\d.]+) ms", text)
        if not m:
            table.missing(label, goal, "no figure in its output")
            continue
        s = {"min": float(m.group(1)) / 1000, "median": float(m.group(2)) / 1000, "max": float(m.group(3)) / 1000}
        table.add(label, s, "s", goal, s["median"] / limit, s["median"] <= limit)


# ---------------------------------------------------------------- the run

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(REPO, "build/release"))
    ap.add_argument("--out", default=os.path.join(REPO, "build/bench/report.json"))
    ap.add_argument("--quick", action="store_true", help="few repetitions, to check that everything runs")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    repetitions, window_runs, hold_s, web_runs = (2, 1, 0.5, 1) if a.quick else (7, 7, 3.0, 7)
    table = Table()
    started = time.time()
    xvfb, screen = start_xvfb("1280x1024x24")
    try:
        env = dict(os.environ)
        if screen:
            # The window benchmarks of keyhole_bench on the same X server.
            env.update(DISPLAY=screen.name, KEYHOLE_BENCH_DISPLAY="1")
        binary = os.path.join(build, "keyhole_bench")
        context = {}
        if os.path.exists(binary):
            out_dir = os.path.dirname(os.path.abspath(a.out))
            names = subprocess.run([binary, "--benchmark_list_tests=true"], env=env, capture_output=True,
                                   text=True).stdout.split()
            found = {}
            # The hour of play in a process of its own, so that its memory is its own.
            for name_filter, out in ((HOUR_FILTER, "google_benchmark_hour.json"),
                                     ("-" + HOUR_FILTER, "google_benchmark.json")):
                wanted = [n for n in names if bool(re.search(HOUR_FILTER, n)) != name_filter.startswith("-")]
                if wanted:
                    got, ctx = run_google_benchmarks(binary, os.path.join(out_dir, out), repetitions, a.quick, env,
                                                     name_filter)
                    found.update(got)
                    context = context or ctx
        else:
            found = {}  # every row of keyhole_bench's says "not built"
        google_rows(table, found)
        print("running the window sessions under Xvfb", flush=True)
        window_rows(table, screen, os.path.join(build, "keyhole"), window_runs, hold_s, warm=not a.quick)
        web_rows(table, web_runs)
    finally:
        if screen:
            screen.close()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    print()
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; "
          f"{repetitions} repetitions of each Google Benchmark (min/median/max of the repetitions)")
    table.print()
    report = {"started": time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(started)),
              "seconds": round(time.time() - started, 1), "quick": a.quick, "load_average": os.getloadavg(),
              "cores": os.cpu_count(), "repetitions": repetitions, "machine": context, "rows": table.rows}
    with open(a.out, "w") as f:
        json.dump(report, f, indent=1)
    print(f"\nwritten to {os.path.relpath(a.out)}")


if __name__ == "__main__":
    main()
