#!/usr/bin/env bash
# Configures the sanitizer build (clang, for the tests and the fuzz targets
# alike). A build folder made earlier with another compiler cannot change
# compiler in place, so it is made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=build/asan/CMakeCache.txt
if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$cache"; then
  echo "build/asan was made with another compiler: making it anew with clang"
  rm -rf build/asan
fi
cmake --preset asan >/dev/null
