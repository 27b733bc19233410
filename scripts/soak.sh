#!/usr/bin/env bash
# A long random play under the sanitizers: scripts/soak.sh [ACTIONS [SEEDS [FIRST_SEED [PLAN_STATES]]]]
# (defaults 20000 actions for each of 8 seeds, from seed 1). Every action is
# checked against the game's invariants; a failure prints the seed and the
# shortest script that shows it. Then the way out is planned and played from
# PLAN_STATES states of random play (default 2000) and every walkthrough row.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/configure_asan.sh
cmake --build build/asan -j"$(nproc)" --target keyhole_tests keyhole
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
KEYHOLE_SOAK_ACTIONS="${1:-20000}" KEYHOLE_SOAK_SEEDS="${2:-8}" KEYHOLE_SOAK_FIRST_SEED="${3:-1}" \
  build/asan/keyhole_tests --gtest_filter='RandomPlay.*'
KEYHOLE_PLAN_STATES="${4:-2000}" KEYHOLE_PLAN_EVERY_ROW=1 \
  exec build/asan/keyhole_tests --gtest_filter='PlannerNoSoftlock.*'
