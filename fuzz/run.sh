#!/bin/sh
# A fixed fuzzing run for CI: builds the fuzz targets, refreshes the PCX seed
# corpus, and runs each target for RUNS inputs (20000 by default) from seed 1
# with memory capped (the script parser, a hundred times faster, five times as
# many). Fails on any crash, sanitizer report or leak. A count of runs, not a
# time: the same inputs are tried on a fast machine and a slow one.
# New inputs and the DOS folders of the targets go to a scratch folder (on
# tmpfs when there is one), removed at exit; the committed seeds stay as they are.
#   fuzz/run.sh [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20000}
build=${TM_FUZZ_BUILD:-$root/build/fuzz}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DTM_BUILD_FUZZ=ON -DTM_BUILD_TESTS=OFF -DTM_BUILD_BENCH=OFF -DTM_BUILD_SDL=OFF >/dev/null
cmake --build "$build" --target fuzz_pcx fuzz_pcx_small_heap fuzz_script make_pcx_corpus \
    -j"$(nproc)"
"$build/fuzz/make_pcx_corpus" "$root/fuzz/corpus"
cp "$root"/tests/pcx/data/*.pcx "$root/fuzz/corpus/"
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/tm-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR="$work"

# fuzz TARGET RUNS CORPUS MAX_LEN
fuzz() {
    mkdir "$work/$1"
    echo "== $1: $2 runs"
    "$build/fuzz/$1" -runs="$2" -seed=1 -rss_limit_mb=512 -max_len="$4" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/$1/" "$work/$1" "$3" 2>"$work/$1.log" || {
        tail -n 60 "$work/$1.log" >&2
        echo "fuzz: $1 failed; the input is in the log above" >&2
        exit 1
    }
    grep -E '^#[0-9]+[[:space:]]+DONE|^Done' "$work/$1.log" || true
}
fuzz fuzz_pcx "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_pcx_small_heap "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_script $((runs * 5)) "$root/fuzz/corpus_script" 16384
