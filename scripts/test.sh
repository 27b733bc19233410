#!/usr/bin/env bash
# Builds the game and runs every test (release build, the sanitizer build,
# a short fuzzing run, then the browser build: its module under node, its page in chromium, and
# its pictures against the window's).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build build/ci -j"$jobs"
ctest --test-dir build/ci --output-on-failure -j"$jobs"
if [ "${KEYHOLE_SKIP_ASAN:-0}" != 1 ]; then
  scripts/configure_asan.sh
  # What the tests and the fuzz step run; the tools (contact sheets, icons...) are built and tried above.
  cmake --build build/asan -j"$jobs" --target keyhole_tests keyhole_fuzz_save keyhole_fuzz_script
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  # Every test, in a few processes of their own (shards): one process per test
  # would spend most of the run loading the content under the sanitizers.
  rm -f build/asan/shard.*.log
  pids=()
  for ((i = 0; i < jobs; i++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i build/asan/keyhole_tests >"build/asan/shard.$i.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for ((i = 0; i < jobs; i++)); do
    if ! wait "${pids[$i]}"; then
      cat "build/asan/shard.$i.log"
      failed=1
    fi
  done
  passed=$(cat build/asan/shard.*.log | sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' | awk '{n += $1} END {print n + 0}')
  [ "$failed" = 0 ] || { echo "tests failed under the sanitizers" >&2; exit 1; }
  echo "sanitizers: ${passed:-0} passed, 0 failed"
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi
if [ "${KEYHOLE_SKIP_FUZZ:-0}" != 1 ]; then
  # A short libFuzzer run of the save loader and the script parser (scripts/fuzz.sh runs them long).
  scripts/fuzz.sh 15
fi
if [ "${KEYHOLE_SKIP_WEB:-0}" != 1 ]; then
  scripts/web_build.sh
  node --no-experimental-fetch tests/web/node_test.mjs
  node tests/web/browser_test.mjs
  # The site as served, and the page on a phone: installable, offline, updated whole.
  node tests/web/site_test.mjs && node tests/web/phone_test.mjs
  # The window's rasteriser (the native build's tool) against the browser's.
  KEYHOLE_SVG_PNG="${KEYHOLE_SVG_PNG:-build/ci/keyhole_svg_png}" node tests/web/pictures_test.mjs
fi
