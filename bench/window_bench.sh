#!/usr/bin/env bash
# Figures of the window host under Xvfb: processor use over 10 seconds of the
# live display with a stick that moves every frame and with a stick at rest,
# the time from launch to the first frame shown, and the peak memory. Then the
# same figures of window_floor (bench/window_floor/), the least a window can do
# to show such a display, with the same scaler, and the launcher's processor
# use as a multiple of the floor's.
#
#   bench/window_bench.sh [LAUNCHER]      (default: build/testmanette)
#   BENCH_SECONDS=N BENCH_SCALE=N BENCH_ARGS="--renderer software" bench/window_bench.sh
#   BENCH_FLOOR=PATH: the floor program (default: bench/window_floor next to the
#   launcher's build; none there: no floor figures)
#
# Needs Xvfb and xdotool. Processor use is the launcher's own time on a
# processor, se.sum_exec_runtime of its threads in /proc/PID/task/*/sched
# (to the microsecond; a thread that ended before the measure is not seen;
# utime + stime from /proc/PID/stat, in clock ticks, where the kernel has no
# such line), the X server's share not counted, as a percentage of one core
# over the measured wall time.
set -euo pipefail

launcher=${1:-build/testmanette}
floor=${BENCH_FLOOR:-$(dirname "$launcher")/bench/window_floor}
seconds=${BENCH_SECONDS:-10}
scale=${BENCH_SCALE:-3}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Milliseconds on a processor so far.
ticks=$(getconf CLK_TCK)
cpu_ms() {
    if grep -q '^se.sum_exec_runtime' "/proc/$1/sched" 2>/dev/null; then
        cat "/proc/$1"/task/*/sched 2>/dev/null |
            awk '/^se.sum_exec_runtime/ { ms += $3 } END { printf "%.3f\n", ms }'
    else
        awk -v hz="$ticks" '{ print 1000 * ($14 + $15) / hz }' "/proc/$1/stat"
    fi
}

# A stick that goes round a circle, a new position every frame, for the
# whole run; and one that rests.
awk -v frames=$(( (seconds + 30) * 70 )) 'BEGIN {
    for (f = 0; f < frames; ++f)
        printf "%d stick %.4f %.4f %.4f %.4f\n", f, sin(f / 20), cos(f / 20), sin(f / 50), cos(f / 50)
}' > "$work/moving.vj"
echo "0 stick 0.25 -0.25 0 0" > "$work/still.vj"

run_case() {
    local name=$1 vj=$2
    local t0 first
    t0=$(date +%s.%N)
    # shellcheck disable=SC2086 # BENCH_ARGS: more options, split on blanks
    TM_REPORT_FIRST_FRAME=1 "$launcher" --virtual-joystick "$vj" --scale "$scale" ${BENCH_ARGS:-} \
        >"$work/$name.out" 2>"$work/$name.err" &
    app_pid=$!
    local win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name '^TestManette' 2>/dev/null | head -1 || true)
        [[ -n $win ]] && break
        sleep 0.05
    done
    [[ -n $win ]] || { echo "$name: no window" >&2; cat "$work/$name.err" >&2; exit 1; }
    for _ in $(seq 100); do grep -q "first frame" "$work/$name.err" && break; sleep 0.02; done
    first=$(sed -n 's/.*first frame shown at //p' "$work/$name.err" | head -1)
    xdotool windowfocus --sync "$win" key Return
    sleep 1  # the live display is up
    local c0 c1 w0 w1
    c0=$(cpu_ms "$app_pid"); w0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ms "$app_pid"); w1=$(date +%s.%N)
    local rss
    rss=$(awk '/VmHWM/ { print $2 }' "/proc/$app_pid/status")
    xdotool windowfocus --sync "$win" key Escape
    wait "$app_pid" || true
    app_pid=""
    awk -v name="$name" -v c0="$c0" -v c1="$c1" -v w0="$w0" -v w1="$w1" \
        -v t0="$t0" -v first="$first" -v rss="$rss" 'BEGIN {
        printf "%-15s cpu %5.2f %% of one core over %.1f s; first frame %.0f ms after launch; peak RSS %.1f MB\n",
               name, (c1 - c0) / 10 / (w1 - w0), w1 - w0, 1000 * (first - t0), rss / 1024
    }' | tee -a "$work/figures"
}

# The floor program, moving or still, with the scaler BENCH_ARGS chose.
run_floor() {
    local name=$1
    shift
    local scaler=sharp
    [[ ${BENCH_ARGS:-} =~ --scaler[[:space:]]+nearest ]] && scaler=nearest
    local win="" attempt
    # Started again once if its window does not show (seen now and then
    # under load, the process still running).
    for attempt in 1 2; do
        "$floor" --scaler "$scaler" --scale "$scale" "$@" >/dev/null 2>"$work/$name.err" &
        app_pid=$!
        for _ in $(seq 200); do
            win=$(xdotool search --name '^window floor' 2>/dev/null | head -1 || true)
            [[ -n $win ]] && break
            sleep 0.05
        done
        [[ -n $win ]] && break
        echo "$name: no window after 10 s (attempt $attempt)" >&2
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" || true
        app_pid=""
    done
    [[ -n $win ]] || { cat "$work/$name.err" >&2; exit 1; }
    sleep 1
    local c0 c1 w0 w1 rss
    c0=$(cpu_ms "$app_pid"); w0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ms "$app_pid"); w1=$(date +%s.%N)
    rss=$(awk '/VmHWM/ { print $2 }' "/proc/$app_pid/status")
    kill "$app_pid"
    wait "$app_pid" || true
    app_pid=""
    awk -v name="$name" -v c0="$c0" -v c1="$c1" -v w0="$w0" -v w1="$w1" \
        -v rss="$rss" -v scaler="$scaler" 'BEGIN {
        printf "%-15s cpu %5.2f %% of one core over %.1f s; peak RSS %.1f MB (floor, %s)\n",
               name, (c1 - c0) / 10 / (w1 - w0), w1 - w0, rss / 1024, scaler
    }' | tee -a "$work/figures"
}

echo "window host, scale $scale, $seconds s a case"
run_case moving "$work/moving.vj"
run_case still "$work/still.vj"
if [[ -x $floor ]]; then
    run_floor floor-moving
    run_floor floor-still --still
    # The same watching the joysticks, as the launcher does.
    run_floor floor-still-joy --still --joysticks
    awk '{ cpu[$1] = $3 } END {
        for (c in cpu) if (cpu[c] == 0) cpu[c] = 0.01
        printf "launcher / floor: moving %.2f, still %.2f (%.2f of the floor watching the joysticks)\n",
               cpu["moving"] / cpu["floor-moving"], cpu["still"] / cpu["floor-still"],
               cpu["still"] / cpu["floor-still-joy"]
    }' "$work/figures"
fi
