#!/usr/bin/env bash
# Builds the browser version and serves it on this machine only
# (http://127.0.0.1:PORT/, PORT 8080 unless given); Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/web_build.sh >/dev/null
exec node frontends/web/serve.mjs build/web/site "${1:-8080}"
