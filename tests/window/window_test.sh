#!/usr/bin/env bash
# Window tests: the real launcher in a window under Xvfb, keys from xdotool,
# the stick from an SDL virtual joystick (--virtual-joystick), pictures taken
# from outside with ImageMagick's import and compared pixel for pixel with
# the headless host's pictures of the same input.
#
#   window_test.sh CASE LAUNCHER
set -uo pipefail

case_name=$1
launcher=$2
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    [[ -f $work/app.err ]] && sed 's/^/  launcher: /' "$work/app.err" >&2
    exit 1
}

start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    # Only X: a failure to reach it should say so, not fall back on another driver.
    export SDL_VIDEODRIVER=x11
    # The number comes before the server takes clients on a busy machine: wait for it.
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
    fail "Xvfb on $DISPLAY does not answer"
}

# launch ARGS...: the launcher in a 320x200 window (one screen pixel a pixel).
launch() {
    "$launcher" --scale 1 --aspect off "$@" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --name '^TestManette$' 2>/dev/null | head -1)
        [[ -n $window ]] && break
        kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended before its window showed"
        sleep 0.05
    done
    [[ -n $window ]] || fail "no window"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}

key() { xdotool windowfocus --sync "$window" key "$1" 2>/dev/null || fail "key $1 not sent"; }

shot() { import -window "$window" "$1" 2>/dev/null; }

# Pixels that differ between two pictures ("x" when they cannot be compared).
differing() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo x
}

# wait_for REFERENCE SECONDS: the window shows exactly that picture in time.
wait_for() {
    local ref=$1 seconds=$2 n=x
    local tries=$((seconds * 10))
    for _ in $(seq "$tries"); do
        shot "$work/now.png"
        n=$(differing "$work/now.png" "$ref")
        [[ $n == 0 ]] && return 0
        sleep 0.1
    done
    # Kept beside the test's build folder (CTest runs it there) for a look.
    local last="$PWD/window_test_${case_name}_last.png"
    cp "$work/now.png" "$last" 2>/dev/null
    fail "the window never showed $(basename "$ref") ($n pixels differ at the end; last picture in $last)"
}

finish_with() {
    local want=$1
    local rc=0
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    wait "$app_pid"
    rc=$?
    app_pid=""
    [[ $rc == "$want" ]] || fail "exit code $rc, not $want"
}

headless() { "$launcher" --headless "$@" >"$work/headless.out" 2>"$work/headless.err"; }

distinct() { [[ $(differing "$1" "$2") != 0 ]] || fail "$(basename "$1") and $(basename "$2") are the same picture: the check would prove nothing"; }

case $case_name in
list_joysticks)
    echo "0 stick 0 0 0 0" >"$work/vj"
    out=$("$launcher" --virtual-joystick "$work/vj" --list-joysticks) || fail "exit code $?"
    [[ $out == *"TestManette virtual stick: 4 axes, 6 buttons, 2 hats, GUID "* ]] ||
        fail "unexpected list: $out"
    ;;

menu_live_unplug_plug)
    # Positions away from the half-count edges: a virtual axis holds 16 bits.
    # The stick goes to both stops once the type is chosen (Enter comes within
    # the first three seconds), rests with button 1 down, is pulled out, and
    # comes back.
    cat >"$work/vj" <<'VJ'
0 stick 0 0 0 0
210 stick -1 -1 -1 -1
230 stick 1 1 1 1
250 stick 0.5 -0.5 0.3 -0.3
260 press 1
560 unplug
840 plug
VJ
    # The same stick headless, with the key and the pictures to compare with.
    { cat "$work/vj"; cat <<'HL'; } | sort -n -s -k1,1 >"$work/headless.script"
20 shot menu.png
35 key enter
500 shot live.png
800 shot unplugged.png
1100 shot plugged.png
1110 key esc
HL
    headless --script "$work/headless.script" || fail "headless reference run failed: $(cat "$work/headless.err")"
    distinct "$work/menu.png" "$work/live.png"
    distinct "$work/live.png" "$work/unplugged.png"
    start_display
    launch --virtual-joystick "$work/vj"
    wait_for "$work/menu.png" 10
    key Return
    wait_for "$work/live.png" 12      # marker, bars and B1 "OUI" where the stick is
    wait_for "$work/unplugged.png" 12
    wait_for "$work/plugged.png" 12
    key Escape
    finish_with 0
    ;;

record_then_replay)
    cat >"$work/vj" <<'VJ'
0 stick 0 0 0 0
100 stick 0.5 0.5 0 0
120 press 2
VJ
    start_display
    launch --virtual-joystick "$work/vj" --record "$work/rec.script"
    sleep 0.5
    key Return
    # Esc only once the recording holds the press: a loaded machine may start late.
    # The recording grows in a temporary file beside it until the run ends.
    for _ in $(seq 150); do cat "$work"/.rec.script.*.tmp 2>/dev/null | grep -q " press 2$" && break; sleep 0.1; done
    [[ -e $work/rec.script ]] && fail "the recording shows under its name before the run ends"
    sleep 0.3
    key Escape
    finish_with 0
    rec=$(grep -v '^#' "$work/rec.script")
    grep -q " stick 0.5 0.5 0 0$" <<<"$rec" || fail "no stick line in the recording: $rec"
    grep -q " press 2$" <<<"$rec" || fail "no press line in the recording: $rec"
    [[ $(grep -o 'key [a-z]*' <<<"$rec" | tr '\n' ' ') == "key enter key esc " ]] ||
        fail "the keys of the recording: $rec"
    # Played headless, the recording chooses the type and ends with Esc.
    headless --script "$work/rec.script" || fail "the recording played headless gave exit code $?: $(cat "$work/headless.err")"
    ;;

script_in_window)
    cat >"$work/window.script" <<'SC'
20 key enter
100 stick 0.5 -0.5 0.3 -0.3
120 press 3
300 shot window.png
310 key esc
SC
    sed 's/window.png/headless.png/' "$work/window.script" >"$work/headless.script"
    headless --script "$work/headless.script" || fail "headless run failed"
    start_display
    launch --script "$work/window.script"
    finish_with 0
    [[ -f $work/window.png ]] || fail "no picture from the window's script"
    [[ $(differing "$work/window.png" "$work/headless.png") == 0 ]] ||
        fail "the window's picture differs from the headless one"
    ;;

held_key)
    # Down held for a second in the menu: the press moves the highlight from
    # row 2 to 3, the keyboard's repeat (after 500 ms) to 4, where it stays.
    echo "0 stick 0 0 0 0" >"$work/vj"
    printf '0 stick 0 0 0 0\n20 key down\n21 key down\n30 shot row4.png\n31 key esc\n40 key esc\n' \
        >"$work/headless.script"
    printf '0 stick 0 0 0 0\n20 key down\n30 shot row3.png\n31 key esc\n40 key esc\n' >"$work/row3.script"
    headless --script "$work/headless.script" || fail "headless reference run failed"
    headless --script "$work/row3.script" || fail "headless reference run failed"
    distinct "$work/row3.png" "$work/row4.png"
    start_display
    launch --virtual-joystick "$work/vj"
    sleep 0.5
    xdotool windowfocus --sync "$window" keydown Down 2>/dev/null || fail "key Down not held"
    wait_for "$work/row3.png" 5
    sleep 1
    xdotool keyup Down 2>/dev/null || fail "key Down not released"
    wait_for "$work/row4.png" 5
    key Escape
    key Return
    key Escape
    finish_with 0
    ;;

demo)
    start_display
    launch --demo
    sleep 0.5
    key Return
    sleep 1
    shot "$work/a.png"
    sleep 1
    shot "$work/b.png"
    distinct "$work/a.png" "$work/b.png"
    key Escape
    finish_with 0
    ;;

sigint_and_close)
    start_display
    # No stick: the tester says so in text mode and ends with 1; the window
    # host prints the text screen as the prompt would have kept it.
    echo "0 unplug" >"$work/vj"
    "$launcher" --virtual-joystick "$work/vj" >"$work/app.out" 2>"$work/app.err"
    rc=$?
    [[ $rc == 1 ]] || fail "exit code $rc without a stick, not 1"
    grep -q . "$work/app.out" || fail "the text screen was not printed"
    headless --stick none || true
    cmp -s "$work/app.out" "$work/headless.out" || fail "the text screen differs from the headless one"
    # Ctrl+C ends the run at once with 130.
    echo "0 stick 0 0 0 0" >"$work/vj"
    launch --virtual-joystick "$work/vj"
    sleep 0.5
    kill -INT "$app_pid"
    finish_with 130
    grep -q "interrupted" "$work/app.err" || fail "no word of the interruption"
    ;;

*)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
