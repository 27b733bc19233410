#!/usr/bin/env python3
"""How long the keyhole program takes to start and stop when it opens no window.

    bench/start_bench.py [--runs N] [BUILD...]

For each build folder (default build/release): `keyhole --help`, a headless
run of a script that only quits, and, for what handing over to the window's
program costs, a window of one frame on SDL's dummy video driver, each timed N
times (default 20) as whole processes, min/median/max in milliseconds; and
how many shared libraries the program and its window parts load
(`ldd | wc -l`). Figures to read, not goals.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(argv, runs, env=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            sys.exit(f"{' '.join(argv)} ended with {done.returncode}")
    return times


def libraries(path):
    if not os.path.exists(path):
        return None
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    return len(out.splitlines())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("builds", nargs="*", default=["build/release"])
    args = parser.parse_args()
    dummy = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.NamedTemporaryFile("w", suffix=".keyhole", delete=False) as script:
        script.write("quit\n")
    try:
        for build in args.builds:
            keyhole = os.path.join(build, "keyhole")
            cases = {
                "--help": ([keyhole, "--help"], None),
                "headless quit": ([keyhole, "--headless", "--script", script.name, "--data-dir", ":memory:"], None),
                "window 1 frame": ([keyhole, "--frames", "1", "--no-vsync", "--data-dir", ":memory:"], dummy),
            }
            print(f"{build}:")
            for name, (argv, env) in cases.items():
                timed(argv, 2, env)  # the files in the page cache
                t = timed(argv, args.runs, env)
                print(f"  {name:14} min {min(t):6.2f}  median {statistics.median(t):6.2f}  max {max(t):6.2f} ms"
                      f"  ({args.runs} runs)")
            for part in ("keyhole", "libexec/keyhole/keyhole", "libexec/keyhole/keyhole-screenshot"):
                n = libraries(os.path.join(build, part))
                if n is not None:
                    print(f"  ldd {part}: {n} lines")
    finally:
        os.unlink(script.name)


if __name__ == "__main__":
    main()
