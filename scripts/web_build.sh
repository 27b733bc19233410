#!/usr/bin/env bash
# Builds the browser version into build/web/site/ (the page, keyhole.js and
# keyhole.wasm) with Debian's emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten finds its JavaScript parser (acorn) there.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build build/web -j"$(nproc)"
