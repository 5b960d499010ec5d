#!/usr/bin/env bash
# Soak run: the real launcher, headless, for FRAMES frames of virtual time
# (252000 is an hour at 70 Hz) with random keys (menus opened and closed, R,
# keys that nothing acts on), random stick moves, buttons and hats, unplugging
# and plugging, and axes that time out. Fails on a crash, a sanitizer report,
# an exit code other than 0, or a resident size that keeps growing.
#
# Usage: scripts/soak.sh LAUNCHER [FRAMES] [SEED]
set -euo pipefail

launcher=${1:?usage: soak.sh LAUNCHER [FRAMES] [SEED]}
frames=${2:-252000}
seed=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RANDOM=$seed
script="$work/soak.script"
{
    echo "# soak run, seed $seed, $frames frames"
    echo "0 stick 0 0 0 0"
    echo "5 key enter"
    frame=10
    last=$((frames - 20))
    while [ "$frame" -lt "$last" ]; do
        case $((RANDOM % 14)) in
            0 | 1 | 2)
                pos() {
                    local v=$((RANDOM % 201 - 100))  # -1.00 .. 1.00
                    local sign=""
                    [ "$v" -lt 0 ] && sign="-" && v=$((-v))
                    printf '%s%d.%02d' "$sign" $((v / 100)) $((v % 100))
                }
                echo "$frame stick $(pos) $(pos) $(pos) $(pos)"
                ;;
            3) echo "$frame press $((RANDOM % 6 + 1))" ;;
            4) echo "$frame release $((RANDOM % 6 + 1))" ;;
            5)
                dirs=(centre up down left right)
                echo "$frame hat $((RANDOM % 2 + 1)) ${dirs[RANDOM % 5]}"
                ;;
            6)
                # The type menu: a few moves, then a choice or a cancel.
                echo "$frame key space"
                for _ in $(seq $((RANDOM % 5))); do
                    frame=$((frame + 1 + RANDOM % 10))
                    moves=(up down left right r)
                    echo "$frame key ${moves[RANDOM % 5]}"
                done
                frame=$((frame + 1 + RANDOM % 10))
                ends=(enter space esc)
                echo "$frame key ${ends[RANDOM % 3]}"
                ;;
            7) echo "$frame key r" ;;
            8)
                ignored=(a left right up down f1 f10 x 1 enter)
                echo "$frame key ${ignored[RANDOM % 10]}"
                ;;
            9)
                echo "$frame unplug"
                frame=$((frame + 1 + RANDOM % 50))
                echo "$frame plug"
                ;;
            10)
                # An axis that never falls: every sample times out until the stick moves again.
                echo "$frame counts $((RANDOM % 1100 + 24)) - $((RANDOM % 1100 + 24)) -"
                frame=$((frame + 1 + RANDOM % 30))
                echo "$frame stick 0 0 0 0"
                ;;
            11) echo "$frame lines $(printf '%X' $((RANDOM % 16)))" ;;
            *) ;;
        esac
        frame=$((frame + 1 + RANDOM % 200))
    done
    echo "$last lines F"
    echo "$((last + 5)) key esc"
} >"$script"

# Sample the resident size while it runs.
rss_log="$work/rss"
"$launcher" --headless --stick hat-buttons --script "$script" --frames $((frames + 100)) \
    >"$work/stdout" 2>"$work/stderr" &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
    awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$rss_log" || true
    sleep 0.1
done
status=0
wait "$pid" || status=$?

if [ "$status" -ne 0 ]; then
    echo "soak: the launcher ended with exit code $status" >&2
    tail -n 20 "$work/stderr" >&2
    exit 1
fi
if grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer' "$work/stderr"; then
    echo "soak: sanitizer report" >&2
    cat "$work/stderr" >&2
    exit 1
fi
# Resident size: after the first quarter of the run (start-up, picture, first
# menu), the last sample may not exceed the median of the next quarter by more
# than a quarter plus 2 MB; a leak of a few bytes a frame grows past that.
n=$(wc -l <"$rss_log" 2>/dev/null || echo 0)
if [ "$n" -ge 8 ]; then
    settled=$(sed -n "$((n / 4 + 1)),$((n / 2))p" "$rss_log" | sort -n |
        awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    last_rss=$(tail -n 1 "$rss_log")
    echo "soak: resident size ${settled} kB settled, ${last_rss} kB at the end ($n samples)"
    if [ "$last_rss" -gt $((settled + settled / 4 + 2048)) ]; then
        echo "soak: resident size grew" >&2
        exit 1
    fi
else
    echo "soak: run too short to sample its resident size ($n samples)"
fi
echo "soak: $frames frames, seed $seed: passed"
