#!/usr/bin/env bash
# Builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target keyhole
exec build/release/keyhole --headless --script scripts/demo.keyhole --data-dir :memory: "$@"
