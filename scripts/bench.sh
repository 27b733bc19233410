#!/usr/bin/env bash
# Every benchmark with its goal as a ratio, in one run: scripts/bench.sh [--quick]
# Builds the release build (build/release), then runs bench/report.py: the
# Google Benchmarks of keyhole_bench, window sessions of the game and of
# ScummVM's launcher on an Xvfb of its own, and the browser build's bench when
# build/web/site exists. Prints the table and writes build/bench/report.json.
# --quick: two repetitions and one window session each, to check that it all runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The program the window is compared with: for the bench only, not the tests.
if ! dpkg-query -W -f='${Status}' scummvm 2>/dev/null | grep -q "install ok installed"; then
  echo "installing scummvm (the window's comparison)"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends scummvm
fi
cmake --preset release >/dev/null
targets=(--target keyhole)
if cmake --build build/release --target help | grep keyhole_bench >/dev/null; then targets+=(--target keyhole_bench); fi
cmake --build build/release -j"$(nproc)" "${targets[@]}"
exec python3 bench/report.py --build build/release --out build/bench/report.json "$@"
