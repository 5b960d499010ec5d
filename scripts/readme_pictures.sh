#!/usr/bin/env bash
# Makes the README's pictures of the menu and of the live display with the
# headless host: docs/menu.png and docs/live.png.
# Usage: scripts/readme_pictures.sh [LAUNCHER]
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=${1:-build/release/testmanette}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/pictures.script" <<'SCRIPT'
# The menu at start, moved down to the six-button, two-hat type.
0 stick 0 0 0 0
3 key down
4 shot menu.png
5 key enter
# Calibrate over the whole range, then hold a position, button 3 and hat 2 left.
20 stick -1 -1 -1 -1
30 stick 1 1 1 1
40 stick 0.5 -0.4 0.6 -0.7
42 hat 2 left
60 shot live.png
61 key esc
SCRIPT
"$launcher" --headless --stick hat-buttons --script "$work/pictures.script" >/dev/null
mkdir -p docs
cp "$work/menu.png" "$work/live.png" docs/
echo "docs/menu.png docs/live.png written"
