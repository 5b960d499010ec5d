#!/usr/bin/env bash
# Runs the launcher headless over every case of cases.txt and compares what
# each run leaves (exit code, standard output, pictures, dumps, trace) with
# the fingerprints in expected.txt (PNG bytes as Debian 12's zlib writes them). They were taken from the
# launcher itself; a change of any byte fails, naming the case and the file.
#
# Usage: golden.sh LAUNCHER            compare
#        golden.sh LAUNCHER --record   write expected.txt anew (after a deliberate change)
set -euo pipefail

launcher=$(realpath "${1:?usage: golden.sh LAUNCHER [--record]}")
mode=${2:-compare}
here=$(cd "$(dirname "$0")" && pwd)
picture="$here/../../assets/Manette.pcx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    printf '%s' "${s%"${s##*[![:space:]]}"}"
}

actual="$work/actual.txt"
: >"$actual"
while IFS='|' read -r name options script folder; do
    name=$(trim "$name")
    [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
    script=$(trim "$script")
    folder=$(trim "$folder")
    run="$work/$name"
    mkdir -p "$run/dos"
    case $folder in
        bundled) cp "$picture" "$run/dos/Manette.pcx" ;;
        empty) ;;
        truncated) head -c 1000 "$picture" >"$run/dos/Manette.pcx" ;;
        empty-file) : >"$run/dos/Manette.pcx" ;;
        *) echo "golden: $name: unknown picture folder $folder" >&2; exit 2 ;;
    esac
    cp "$here/scripts/$script" "$run/case.script"
    # shellcheck disable=SC2086  # the options are words
    code=0
    (cd "$run" && "$launcher" --headless --dir dos --script case.script --trace trace.jsonl \
        --frames 1000 $options >stdout 2>stderr) || code=$?
    echo "$name exit $code" >>"$actual"
    (cd "$run" && find . -type f ! -name stderr ! -name case.script ! -path './dos/*' | sort |
        while read -r f; do echo "$name ${f#./} $(sha256sum <"$f" | cut -d' ' -f1)"; done) >>"$actual"
done <"$here/cases.txt"

if [ "$mode" = "--record" ]; then
    cp "$actual" "$here/expected.txt"
    echo "golden: recorded $(wc -l <"$actual") fingerprints"
    exit 0
fi
if ! diff -u "$here/expected.txt" "$actual"; then
    echo "golden: the lines above differ from the recorded runs (- recorded, + now)" >&2
    exit 1
fi
echo "golden: $(wc -l <"$actual") fingerprints match"
