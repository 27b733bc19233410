#!/usr/bin/env bash
# Fuzzes the save loader and the script parser with libFuzzer under the
# address and undefined-behaviour sanitizers: scripts/fuzz.sh [SECONDS]
# (per target; 300 unless given). The corpora start from tests/data/fuzz/;
# what a run finds is written to build/fuzz/findings/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
seconds="${1:-300}"
# The sanitizer build (clang, with libFuzzer's coverage) holds the fuzz targets
# beside the tests, so the test command builds the game once for both.
scripts/configure_asan.sh
targets=(save script)
cmake --build build/asan -j"$(nproc)" --target "${targets[@]/#/keyhole_fuzz_}"
mkdir -p build/fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
for t in "${targets[@]}"; do
  # A scratch corpus seeded from the project's: what a run adds stays out of the repository.
  rm -rf "build/fuzz/corpus-$t" && cp -r "tests/data/fuzz/$t" "build/fuzz/corpus-$t"
  echo "fuzzing the $t target for $seconds s"
  build/asan/keyhole_fuzz_"$t" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix=build/fuzz/findings/"$t"- -print_final_stats=1 "build/fuzz/corpus-$t" 2>build/fuzz/"$t".log ||
    { tail -60 build/fuzz/"$t".log; echo "the $t target found a fault: build/fuzz/findings/" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build/fuzz/"$t".log | tr '\n' ' '; echo
done
