#!/bin/sh
# A fixed fuzzing run for CI: builds the fuzz preset's targets, refreshes the
# PCX seed corpus, and runs each target for a fixed number of inputs from
# seed 1 with memory capped: the PCX reader with the usual heap and with a
# small one RUNS inputs each (50000 by default), the script parser, a few
# times faster, five times as many. A count of runs, not a time, so that a
# slow machine tries the same inputs as a fast one, and the verdict does not
# depend on its speed. Fails on any crash, sanitizer report, leak or timeout.
# The input that failed (libFuzzer prints it only when it is 256 bytes or
# less) is kept in fuzz/findings/ with the end of the fuzzer's report and the
# command that runs it again; the failure message names them. New inputs and
# the DOS folders of the targets go to a scratch folder, removed at exit
# whatever happens; the committed seeds stay as they are. Stopping the script
# (Ctrl+C, SIGTERM) stops the fuzzer it runs.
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
findings=$root/fuzz/findings
# The fuzzer running, stopped with the script.
child=""
stop() {
    if [ -n "$child" ]; then
        kill "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    exit "$1"
}
trap 'rm -rf "$work"' EXIT
trap 'stop 130' INT
trap 'stop 143' TERM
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
    mkdir "$work/$1" "$work/$1.artefacts"
    echo "== $1: $2 runs"
    # In the background, so that a signal to the script reaches its trap at
    # once and the trap can stop the fuzzer.
    $fixed_addresses "$build/$1" -runs="$2" -seed=1 -reload=0 -purge_allocator_interval=-1 \
        -rss_limit_mb=1024 -max_len="$4" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/$1.artefacts/" "$work/$1" "$3" 2>"$work/$1.log" &
    child=$!
    status=0
    wait "$child" || status=$?
    child=""
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/$1.log" >&2
        keep_findings "$1"
        echo "fuzz: $1 failed (exit $status)" >&2
        exit 1
    fi
    grep -E '^Done|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
        "$work/$1.log" || true
}

# keep_findings TARGET: each input the fuzzer saved as failing goes to
# fuzz/findings/TARGET-NAME, with TARGET-NAME.log (the end of the report) and
# TARGET-NAME.replay (the command that runs it once, from the source folder).
keep_findings() {
    mkdir -p "$findings"
    kept=0
    for input in "$work/$1.artefacts"/*; do
        [ -f "$input" ] || continue
        name=$1-$(basename "$input")
        cp "$input" "$findings/$name"
        tail -n 200 "$work/$1.log" >"$findings/$name.log"
        printf '%s\n' "build/fuzz/fuzz/$1 fuzz/findings/$name" >"$findings/$name.replay"
        echo "fuzz: the failing input is kept as fuzz/findings/$name; run it again with:" >&2
        echo "  build/fuzz/fuzz/$1 fuzz/findings/$name" >&2
        kept=$((kept + 1))
    done
    if [ "$kept" -eq 0 ]; then
        tail -n 200 "$work/$1.log" >"$findings/$1-failed.log"
        echo "fuzz: $1 saved no input; its report is in fuzz/findings/$1-failed.log" >&2
    fi
}

fuzz fuzz_pcx "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_pcx_small_heap "$runs" "$root/fuzz/corpus" 65536
fuzz fuzz_script $((runs * 5)) "$root/fuzz/corpus_script" 16384
total=$(cat "$work"/*.log | awk '/^stat::number_of_executed_units/ { n += $2 } END { print n + 0 }')
echo "fuzz: $total executions in $(($(date +%s) - start)) s, no fault found"
