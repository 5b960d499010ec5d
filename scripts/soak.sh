#!/usr/bin/env bash
# Soak run: the real launcher, headless, for FRAMES frames of virtual time
# (252000 is an hour at 70 Hz) with random keys (menus opened and closed, R,
# keys that nothing acts on), random stick moves, buttons and hats, unplugging
# and plugging, and axes that time out. The script comes from make_soak and
# depends only on SEED and FRAMES. Fails on a crash, a sanitizer report, an
# exit code other than 0, or a peak resident size that grows with the length
# of the run: the peak of the full run is compared with the peak of a run a
# quarter as long, both measured by the kernel at the end of the run, so the
# verdict does not depend on timing.
#
# Usage: scripts/soak.sh LAUNCHER [FRAMES] [SEED]
# make_soak and peak_rss are taken from the tools folder beside the launcher.
set -euo pipefail

launcher=${1:?usage: soak.sh LAUNCHER [FRAMES] [SEED]}
frames=${2:-252000}
seed=${3:-1}
tools=$(dirname "$launcher")/tools
for tool in make_soak peak_rss; do
    if [ ! -x "$tools/$tool" ]; then
        echo "soak: $tools/$tool is missing (build the $tool target)" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME FRAMES: one headless run of a script of that length; its peak
# resident size in kB goes to $work/NAME.peak.
run() {
    local name=$1 length=$2
    "$tools/make_soak" "$seed" "$length" >"$work/$name.script"
    local status=0
    "$tools/peak_rss" "$work/$name.peak" "$launcher" --headless --stick hat-buttons \
        --script "$work/$name.script" --frames $((length + 100)) \
        >"$work/$name.stdout" 2>"$work/$name.stderr" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "soak: the $name run ended with exit code $status" >&2
        tail -n 20 "$work/$name.stderr" >&2
        exit 1
    fi
    if grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer' "$work/$name.stderr"; then
        echo "soak: sanitizer report in the $name run" >&2
        cat "$work/$name.stderr" >&2
        exit 1
    fi
}

short=$((frames / 4))
run short "$short"
run long "$frames"

# A leak of a few bytes a frame grows the long run's peak past the short
# run's by more than a quarter plus 2 MB.
short_peak=$(cat "$work/short.peak")
long_peak=$(cat "$work/long.peak")
echo "soak: peak resident size ${short_peak} kB over $short frames, ${long_peak} kB over $frames"
if [ "$long_peak" -gt $((short_peak + short_peak / 4 + 2048)) ]; then
    echo "soak: resident size grew with the length of the run" >&2
    exit 1
fi
echo "soak: $frames frames, seed $seed: passed"
