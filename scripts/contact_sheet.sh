#!/usr/bin/env bash
# Contact sheets: every wall, close-up, page, puzzle, dialog and screen the
# walkthrough and the shell scripts pass through, captioned, into
# build/contact/sheet_NN.png. Look at them before committing art.
#   scripts/contact_sheet.sh [--match WORDS]   only pictures whose caption has WORDS
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/release/keyhole_contact_sheet ]; then
  scripts/deps.sh
  cmake --preset release >/dev/null
  cmake --build build/release -j"$(nproc)" --target keyhole_contact_sheet
fi
rm -rf build/contact
mkdir -p build/contact
build/release/keyhole_contact_sheet --out build/contact "$@" \
  tests/data/sheets/shell_screens.keyhole tests/data/sheets/no_network.keyhole \
  tests/data/sheets/android_adverts.keyhole tests/data/walkthrough.keyhole
echo "sheets in build/contact/"
