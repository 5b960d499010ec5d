#!/usr/bin/env bash
# Fails when a tracked C++ file drifts from the repository's .clang-format.
# Usage: scripts/check_format.sh        (run from anywhere in the clone)
#        scripts/check_format.sh --fix  (reformat those files in place)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: the files above drift from .clang-format; run scripts/check_format.sh --fix" >&2
    exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
