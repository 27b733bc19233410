#!/usr/bin/env bash
# Builds the game and runs every test (release build, the sanitizer build,
# then the browser build: its module under node and its page in chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build build/ci -j"$jobs"
ctest --test-dir build/ci --output-on-failure -j"$jobs"
if [ "${KEYHOLE_SKIP_ASAN:-0}" != 1 ]; then
  cmake --preset asan >/dev/null
  cmake --build build/asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/asan --output-on-failure -j"$jobs"
fi
if [ "${KEYHOLE_SKIP_WEB:-0}" != 1 ]; then
  scripts/web_build.sh
  node --no-experimental-fetch tests/web/node_test.mjs
  node tests/web/browser_test.mjs
fi
