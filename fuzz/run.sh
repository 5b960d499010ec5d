#!/bin/sh
# A fixed fuzzing run for CI: builds the fuzz preset's targets, refreshes the
# PCX seed corpus, and runs each target for a fixed number of inputs from
# seed 1 with memory capped: the PCX reader with the usual heap and with a
# small one RUNS inputs each (50000 by default), the script parser, a few
# times faster, five times as many. A count of runs, not a time, so that a
# slow machine tries the same inputs as a fast one, and the verdict does not
# depend on its speed. Fails on any crash, sanitizer report, leak or timeout.
# New inputs and the DOS folders of the targets go to a scratch folder,
# removed at exit whatever happens; the committed seeds stay as they are.
#   fuzz/run.sh [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-50000}
case $runs in
'' | *[!0-9]*)
    echo "usage: fuzz/run.sh [RUNS]" >&2
    exit 64
    ;;
esac
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_pcx fuzz_pcx_small_heap fuzz_script \
    make_pcx_corpus
build=$root/build/fuzz/fuzz
"$build/make_pcx_corpus" "$root/fuzz/corpus"
cp "$root"/tests/tester/pcx/data/*.pcx "$root/fuzz/corpus/"

# On tmpfs when there is one: each PCX input is written to a file.
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/tm-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR="$work"

# Without address randomisation where the system allows it: a few of the values
# the comparison tracing hands the fuzzer depend on where the code was loaded,
# and would make each run try other inputs.
fixed_addresses=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_addresses="setarch $(uname -m) -R"
fi

# fuzz TARGET RUNS CORPUS MAX_LEN. Nothing on a clock: -reload=0, as nothing
# else adds to the corpus folder, and -purge_allocator_interval=-1, as a purge
# once a second moves where the heap hands out blocks. The peak resident size
# stays under 500 MB (the sanitizers' quarantine is most of it).
start=$(date +%s)
fuzz() {
    mkdir "$work/$1"
    echo "== $1: $2 runs"
    $fixed_addresses "$build/$1" -runs="$2" -seed=1 -reload=0 -purge_allocator_interval=-1 \
        -rss_limit_mb=1024 -max_len="$4" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/$1/" "$work/$1" "$3" 2>"$work/$1.log" || {
        tail -n 60 "$work/$1.log" >&2
        echo "fuzz: $1 failed; the input is in the log above" >&2
        exit 1
    }
    grep -E '^Done|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
        "$work/$1.log" || true
}
fuzz fuzz_pcx "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_pcx_small_heap "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_script $((runs * 5)) "$root/fuzz/corpus_script" 16384
total=$(cat "$work"/*.log | awk '/^stat::number_of_executed_units/ { n += $2 } END { print n + 0 }')
echo "fuzz: $total executions in $(($(date +%s) - start)) s, no fault found"
