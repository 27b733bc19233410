#!/usr/bin/env bash
# Builds the game and runs it: in a window when there is a display, else the
# headless demo walk (its dumps on standard output).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target keyhole
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/keyhole "$@"
fi
echo "no display found: running the headless demo instead (see README, 'Without a display')" >&2
exec build/release/keyhole --headless --script scripts/demo.keyhole --data-dir :memory: "$@"
