#!/usr/bin/env bash
# Builds the page (build/web/testmanette.html, one self-contained file) and
# serves it on this machine only, printing the address to open.
# Usage: scripts/web.sh [PORT]   (default 8070)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8070}
scripts/deps.sh web
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DTM_WERROR=OFF >/dev/null
cmake --build --preset web -j"$(nproc --ignore=1 2>/dev/null || echo 1)"
echo "TestManette: http://127.0.0.1:$port/testmanette.html  (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
