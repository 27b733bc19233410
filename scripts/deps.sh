#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and test, and the
# browser test's npm package, when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake g++ make pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev fonts-dejavu-core xvfb xauth xdotool python3
          emscripten chromium clang libclang-rt-dev
          desktop-file-utils appstream dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from elsewhere than Debian's packages; any will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
# The browser test's one npm package, at the version in its lock file.
if [ ! -f tests/web/node_modules/playwright-core/package.json ]; then
  echo "installing the browser test's node modules (tests/web)"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
