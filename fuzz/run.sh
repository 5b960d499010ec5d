#!/bin/sh
# A short run of the PCX reader's fuzzer, for CI: builds the fuzz preset,
# refreshes the seed corpus, fuzzes for SECONDS (60 by default) with memory
# capped, and fails on any crash, sanitizer report or leak.
#   fuzz/run.sh [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${TM_FUZZ_BUILD:-$root/build/fuzz}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DTM_BUILD_FUZZ=ON -DTM_BUILD_TESTS=OFF -DTM_BUILD_BENCH=OFF -DTM_BUILD_SDL=OFF >/dev/null
cmake --build "$build" --target fuzz_pcx make_pcx_corpus -j"$(nproc)"
"$build/fuzz/make_pcx_corpus" "$root/fuzz/corpus"
cp "$root"/tests/pcx/data/*.pcx "$root/fuzz/corpus/"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# New inputs go to a scratch folder; the committed seeds stay as they are.
"$build/fuzz/fuzz_pcx" -max_total_time="$seconds" -rss_limit_mb=512 -max_len=65536 \
    -timeout=10 -artifact_prefix="$work/" "$work" "$root/fuzz/corpus"
