#!/usr/bin/env bash
# Builds the game and runs every test (release build, the sanitizer build,
# then the browser build: its module under node, its page in chromium, and
# its pictures against the window's).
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
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  # The picture rows (over a thousand) run in a few processes of their own: one
  # process each would spend most of the run starting up under the sanitizers.
  pictures='EveryCloseUpAndPage/*'
  ctest --test-dir build/asan --output-on-failure -j"$jobs" -E '^EveryCloseUpAndPage/'
  pids=()
  for ((i = 0; i < jobs; i++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i build/asan/keyhole_tests --gtest_filter="$pictures" \
      >"build/asan/pictures.$i.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for ((i = 0; i < jobs; i++)); do
    if ! wait "${pids[$i]}"; then
      cat "build/asan/pictures.$i.log"
      failed=1
    fi
  done
  [ "$failed" = 0 ] || { echo "picture rows failed under the sanitizers" >&2; exit 1; }
  echo "picture rows passed under the sanitizers"
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi
if [ "${KEYHOLE_SKIP_WEB:-0}" != 1 ]; then
  scripts/web_build.sh
  node --no-experimental-fetch tests/web/node_test.mjs
  node tests/web/browser_test.mjs
  # The window's rasteriser (the native build's tool) against the browser's.
  KEYHOLE_SVG_PNG="${KEYHOLE_SVG_PNG:-build/ci/keyhole_svg_png}" node tests/web/pictures_test.mjs
fi
