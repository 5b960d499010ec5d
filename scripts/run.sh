#!/usr/bin/env bash
# Builds the tester and runs it in a window with the built-in demo stick.
# Extra arguments go to the launcher (try --help, or --joystick 0 with a real device).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app -j"$(nproc)" --target testmanette
if [ $# -eq 0 ]; then
    set -- --demo
fi
exec build/app/testmanette "$@"
