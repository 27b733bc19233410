#!/usr/bin/env bash
# Redraws the committed reference picture of the play page. Run it only when
# the art of that screen was changed on purpose, look at the new picture, and
# commit it with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
cmake --build "$build" --target keyhole >/dev/null
"$build/keyhole" --screenshot tests/data/reference/playpage.png --script tests/data/screens/playpage.keyhole
echo "wrote tests/data/reference/playpage.png"
