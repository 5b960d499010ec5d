#!/usr/bin/env bash
# Window tests: the real launcher in a window under Xvfb, keys from xdotool,
# the stick from an SDL virtual joystick (--virtual-joystick) or gamepad
# (--virtual-gamepad), pictures taken from outside with ImageMagick's import
# and compared pixel for pixel with the headless host's pictures of the same
# input (or, for the waiting screen and the inspector's panel that no
# headless run shows, with WAITING_PICTURE's and PANEL_PICTURE's), the title
# read with xdotool.
#
#   window_test.sh CASE LAUNCHER [WAITING_PICTURE PANEL_PICTURE HELD_PICTURE CLOSE_REQUEST]
#
# CLOSE_REQUEST asks the window to close as a window manager's close button
# does; HELD_PICTURE paints the panel beside a failed run's last screen.
set -uo pipefail

case_name=$1
launcher=$2
waiting_picture=${3:-}
panel_picture=${4:-}
held_picture=${5:-}
close_request=${6:-}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
wm_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $* (display ${DISPLAY:-none})" >&2
    [[ -f $work/app.err ]] && sed 's/^/  launcher: /' "$work/app.err" >&2
    [[ -s $work/xvfb.log ]] && sed 's/^/  Xvfb: /' "$work/xvfb.log" >&2
    exit 1
}

# start_display [WxH]: a screen of 1024x768 unless told.
start_display() {
    # Servers started at the same moment by parallel tests may both go for one display
    # number, and the loser ends at once ("server already active"): it is started again.
    for _ in 1 2 3 4 5; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 400); do
            [[ -s $work/display ]] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        [[ -s $work/display ]] && break
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    # Only X: a failure to reach it should say so, not fall back on another driver.
    export SDL_VIDEODRIVER=x11
    # The number comes before the server takes clients on a busy machine: wait for it.
    for _ in $(seq 400); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
    fail "Xvfb on $DISPLAY does not answer"
}

# launch ARGS...: the launcher in a 320x200 window (one screen pixel a pixel).
launch() {
    # A script's background job starts with SIGINT ignored, which the launcher
    # keeps ignored: given back its default, as a terminal's Ctrl+C finds it.
    (
        trap - INT
        exec "$launcher" --scale 1 --aspect off "$@" >"$work/app.out" 2>"$work/app.err"
    ) &
    app_pid=$!
    await_window
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# await_window: the window of the launcher started as app_pid, in $window.
await_window() {
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --name '^TestManette' 2>/dev/null | head -1)
        [[ -n $window ]] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended before its window showed"
        sleep 0.05
    done
    fail "no window"
}

key() { xdotool windowfocus --sync "$window" key "$1" 2>/dev/null || fail "key $1 not sent"; }

# wait_title TITLE SECONDS: the window's title is TITLE in time (followed or
# not by the request to sweep the stick, which a stick at rest brings).
wait_title() {
    local want=$1 seconds=$2 now=""
    for _ in $(seq $((seconds * 20))); do
        now=$(xdotool getwindowname "$window" 2>/dev/null)
        [[ $now == "$want" || $now == "$want - move the stick over its whole range" ]] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended with the title '$now', not '$want'"
        sleep 0.05
    done
    fail "the title stayed '$now', not '$want'"
}

# The window at the text mode's 720x400, all of it on the screen: its
# pictures are then a headless shot's of a text screen.
text_size() {
    xdotool windowmove "$window" 0 0 2>/dev/null || fail "the window was not moved"
    xdotool windowsize --sync "$window" 720 400 2>/dev/null || fail "the window was not resized"
}

# count TEXT FILE: the lines of FILE that hold TEXT.
count() { grep -cF -- "$1" "$2"; }

shot() { import -window "$window" "$1" 2>/dev/null; }

# Pixels that differ between two pictures ("x" when they cannot be compared).
differing() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo x
}

# wait_for REFERENCE SECONDS [WxH+X+Y]: the window (or that part of it)
# shows exactly that picture in time.
wait_for() {
    local ref=$1 seconds=$2 part=${3:-} n=x
    local tries=$((seconds * 10))
    for _ in $(seq "$tries"); do
        shot "$work/now.png"
        [[ -n $part ]] && convert "$work/now.png" -crop "$part" +repage "$work/now.png" 2>/dev/null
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
    for _ in $(seq 1200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null && fail "the launcher did not end"
    wait "$app_pid"
    rc=$?
    app_pid=""
    [[ $rc == "$want" ]] || fail "exit code $rc, not $want"
}

headless() { "$launcher" --headless "$@" >"$work/headless.out" 2>"$work/headless.err"; }

# menu_reference: the type menu as the launcher first shows it, in $work/menu.png.
# A window that shows it is up and reading keys: keys go after it, never after a sleep.
menu_reference() {
    printf '0 stick 0 0 0 0\n20 shot menu.png\n30 key esc\n40 key esc\n' >"$work/menu.script"
    headless --script "$work/menu.script" || fail "headless menu run failed: $(cat "$work/headless.err")"
}

# geometry: the window's size, as "WxH".
geometry() { xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p'; }

# wait_geometry WxH SECONDS: the window has that size in time.
wait_geometry() {
    local want=$1 seconds=$2 now=""
    for _ in $(seq $((seconds * 20))); do
        now=$(geometry)
        [[ $now == "$want" ]] && return 0
        sleep 0.05
    done
    fail "the window stayed $now, not $want"
}

# The file a run's output grows in until the run ends (a trace, a log, a recording).
growing() { cat "$(dirname "$1")"/."$(basename "$1")".*.tmp 2>/dev/null; }

# wait_growing FILE TEXT SECONDS: the run's FILE holds TEXT in time.
wait_growing() {
    local file=$1 text=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        growing "$file" | grep -qF -- "$text" && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended before $(basename "$file") held $text"
        sleep 0.1
    done
    fail "$(basename "$file") never held $text"
}

# first_line TEXT FILE: the number of the first line of FILE that holds TEXT (0: none).
first_line() { awk -v t="$1" 'index($0, t) { print NR; found = 1; exit } END { if (!found) print 0 }' "$2"; }

distinct() { [[ $(differing "$1" "$2") != 0 ]] || fail "$(basename "$1") and $(basename "$2") are the same picture: the check would prove nothing"; }

case $case_name in
list_joysticks)
    echo "0 stick 0 0 0 0" >"$work/vj"
    out=$("$launcher" --virtual-joystick "$work/vj" --list-joysticks) || fail "exit code $?"
    [[ $out == *"TestManette virtual stick: 4 axes, 6 buttons, 2 hats, GUID "*", own numbering" ]] ||
        fail "unexpected list: $out"
    out=$("$launcher" --virtual-gamepad "$work/vj" --list-joysticks) || fail "exit code $?"
    [[ $out == *"TestManette virtual gamepad: 6 axes, 8 buttons, 1 hats, GUID "*', gamepad "TestManette virtual gamepad", gamepad layout' ]] ||
        fail "unexpected list: $out"
    out=$("$launcher" --virtual-gamepad "$work/vj" --raw-axes --list-joysticks) || fail "exit code $?"
    [[ $out == *', gamepad "TestManette virtual gamepad", own numbering (--raw-axes)' ]] ||
        fail "unexpected list with --raw-axes: $out"
    ;;

menu_live_unplug_plug)
    # Positions away from the half-count edges: a virtual axis holds 16 bits.
    # The stick rests until frame 700 (10 s), goes to both stops, rests with
    # button 1 down, is pulled out, and comes back. The calibration starts again
    # when the type is chosen, so the pictures are the same for any Enter before
    # frame 700: the window is seen at rest in the live display before the
    # stick moves. Each later state lasts about 10 s, the last one until Esc.
    cat >"$work/vj" <<'VJ'
0 stick 0 0 0 0
700 stick -1 -1 -1 -1
720 stick 1 1 1 1
740 stick 0.5 -0.5 0.3 -0.3
750 press 1
1400 unplug
2100 plug
VJ
    # The same stick headless, with the key and the pictures to compare with.
    { cat "$work/vj"; cat <<'HL'; } | sort -n -s -k1,1 >"$work/headless.script"
20 shot menu.png
35 key enter
100 shot rest.png
1000 shot live.png
1800 shot unplugged.png
2400 shot plugged.png
2410 key esc
HL
    headless --script "$work/headless.script" || fail "headless reference run failed: $(cat "$work/headless.err")"
    distinct "$work/menu.png" "$work/rest.png"
    distinct "$work/rest.png" "$work/live.png"
    distinct "$work/live.png" "$work/unplugged.png"
    start_display
    launch --virtual-joystick "$work/vj"
    wait_title "TestManette - TestManette virtual stick" 10
    wait_for "$work/menu.png" 10
    key Return
    wait_for "$work/rest.png" 9       # the type is chosen before the stick moves
    wait_for "$work/live.png" 20      # marker, bars and B1 "OUI" where the stick is
    wait_for "$work/unplugged.png" 20
    wait_title "TestManette - TestManette virtual stick unplugged" 5
    wait_for "$work/plugged.png" 20
    wait_title "TestManette - TestManette virtual stick" 5
    key Escape
    finish_with 0
    # Once per change on standard error.
    [[ $(count "on the game port: TestManette virtual stick (own numbering)" "$work/app.err") == 2 ]] ||
        fail "the device was not named once each time it came"
    [[ $(count "TestManette virtual stick unplugged: the port is empty" "$work/app.err") == 1 ]] ||
        fail "the unplug was not said once"
    ;;

record_then_replay)
    cat >"$work/vj" <<'VJ'
0 stick 0 0 0 0
100 stick 0.5 0.5 0 0
120 press 2
VJ
    menu_reference
    start_display
    launch --virtual-joystick "$work/vj" --record "$work/rec.script"
    wait_for "$work/menu.png" 10
    key Return
    # Esc only once the recording holds the press: a loaded machine may start late.
    # The recording grows in a temporary file beside it until the run ends.
    for _ in $(seq 300); do cat "$work"/.rec.script.*.tmp 2>/dev/null | grep -q " press 2$" && break; sleep 0.1; done
    [[ -e $work/rec.script ]] && fail "the recording shows under its name before the run ends"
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
    # In the menu a press of Down moves the highlight from row 2 to 3, and no
    # further; Up takes it back. Down held: the press moves it to 3, the
    # keyboard's repeat (after 500 ms) to 4, the last row, where it stays. The
    # key is held until row 4 shows, so the verdict does not depend on how long
    # a loaded machine takes to see the key go down.
    echo "0 stick 0 0 0 0" >"$work/vj"
    printf '0 stick 0 0 0 0\n20 key down\n21 key down\n30 shot row4.png\n31 key esc\n40 key esc\n' \
        >"$work/headless.script"
    printf '0 stick 0 0 0 0\n20 key down\n30 shot row3.png\n31 key esc\n40 key esc\n' >"$work/row3.script"
    headless --script "$work/headless.script" || fail "headless reference run failed"
    headless --script "$work/row3.script" || fail "headless reference run failed"
    menu_reference
    distinct "$work/row3.png" "$work/row4.png"
    distinct "$work/menu.png" "$work/row3.png"
    start_display
    launch --virtual-joystick "$work/vj"
    wait_for "$work/menu.png" 10
    key Down
    wait_for "$work/row3.png" 5
    key Up
    wait_for "$work/menu.png" 5
    xdotool windowfocus --sync "$window" keydown Down 2>/dev/null || fail "key Down not held"
    wait_for "$work/row4.png" 10
    xdotool keyup Down 2>/dev/null || fail "key Down not released"
    key Escape
    key Return
    key Escape
    finish_with 0
    ;;

demo)
    # The demo stick moves by itself: once the type is chosen, the window
    # shows a picture that is neither the menu nor the one before it.
    menu_reference
    start_display
    launch --demo
    wait_for "$work/menu.png" 10
    key Return
    moved=""
    shot "$work/a.png"
    for _ in $(seq 100); do
        shot "$work/b.png"
        if [[ $(differing "$work/a.png" "$work/b.png") != 0 &&
            $(differing "$work/menu.png" "$work/a.png") != 0 ]]; then
            moved=yes
            break
        fi
        mv "$work/b.png" "$work/a.png"
        sleep 0.1
    done
    [[ -n $moved ]] || fail "the demo stick did not move the display"
    key Escape
    finish_with 0
    ;;

sigint_and_close)
    start_display
    # --stick none: the tester says in text mode that no stick answers and
    # ends with 1. The window keeps that screen until a key; then the host
    # prints the text screen as the prompt would have kept it.
    launch --stick none
    wait_title "TestManette - ended with exit code 1: press a key to close" 10
    key space
    finish_with 1
    grep -q . "$work/app.out" || fail "the text screen was not printed"
    headless --stick none || true
    cmp -s "$work/app.out" "$work/headless.out" || fail "the text screen differs from the headless one"
    # Ctrl+C ends the run at once with 130, the kept screen's too.
    launch --stick none
    wait_title "TestManette - ended with exit code 1: press a key to close" 10
    kill -INT "$app_pid"
    finish_with 130
    # And in the menu: sent once the program shows it, so that it is the
    # program's own handling of the signal that is tested, not a start-up not
    # yet done.
    echo "0 stick 0 0 0 0" >"$work/vj"
    menu_reference
    launch --virtual-joystick "$work/vj"
    wait_title "TestManette - TestManette virtual stick" 10
    wait_for "$work/menu.png" 10
    kill -INT "$app_pid"
    finish_with 130
    grep -q "interrupted" "$work/app.err" || fail "no word of the interruption"
    ;;

waiting_then_plug)
    # Nothing at launch: the waiting screen, until the virtual stick is plugged
    # in 8 seconds after the window opened; the tester then starts at once.
    printf '0 unplug\n560 plug\n' >"$work/vj"
    printf '0 stick 0 0 0 0\n20 shot menu.png\n31 key esc\n40 key esc\n' >"$work/menu.script"
    headless --script "$work/menu.script" || fail "headless reference run failed"
    "$waiting_picture" "$work/waiting.png" || fail "no picture of the waiting screen"
    start_display
    launch --virtual-joystick "$work/vj"
    wait_title "TestManette - waiting for a joystick" 10
    text_size
    wait_for "$work/waiting.png" 6
    xdotool windowsize --sync "$window" 320 200 2>/dev/null || fail "the window was not resized"
    wait_title "TestManette - TestManette virtual stick" 20
    wait_for "$work/menu.png" 10
    key Return
    key Escape
    finish_with 0
    [[ $(count "no joystick found: waiting for one" "$work/app.err") == 1 ]] ||
        fail "the wait was not said once"
    [[ $(count "on the game port: TestManette virtual stick" "$work/app.err") == 1 ]] ||
        fail "the device was not named once"
    ;;

waiting_keys)
    # On the waiting screen, D gives the demo stick and the tester starts;
    # Q ends the run with 0, as Esc does.
    printf '0 stick 0 0 0 0\n20 shot menu.png\n31 key esc\n40 key esc\n' >"$work/menu.script"
    headless --script "$work/menu.script" || fail "headless reference run failed"
    "$waiting_picture" "$work/waiting.png" "Pad 9" || fail "no picture of the waiting screen"
    start_display
    launch
    wait_title "TestManette - waiting for a joystick" 10
    key d
    wait_title "TestManette - demo stick" 10
    wait_for "$work/menu.png" 10
    key Return
    key Escape
    finish_with 0
    launch --joystick "Pad 9"
    wait_title 'TestManette - waiting for "Pad 9"' 10
    text_size
    wait_for "$work/waiting.png" 6
    key q
    finish_with 0
    grep -q "quit while waiting for a joystick" "$work/app.err" || fail "no word of the quit"
    ;;

failure_held)
    # A fatal screen (a card without VBE) stays in the window until a key;
    # the run then ends with the program's code.
    echo "0 stick 0 0 0 0" >"$work/vj"
    echo "end shot fatal.png" >"$work/fatal.script"
    headless --video vga --script "$work/fatal.script"
    [[ $? == 1 ]] || fail "the headless reference run did not end with 1"
    start_display
    launch --virtual-joystick "$work/vj" --video vga
    wait_title "TestManette - ended with exit code 1: press a key to close" 10
    # The text screen's 720x400 and the panel beside it, 640 wide below 720.
    xdotool windowmove "$window" 0 0 2>/dev/null || fail "the window was not moved"
    xdotool windowsize --sync "$window" 1360 400 2>/dev/null || fail "the window was not resized"
    wait_for "$work/fatal.png" 10 "720x400+0+0"
    kill -0 "$app_pid" 2>/dev/null || fail "the window closed before a key was pressed"
    key Return
    finish_with 1
    grep -q "Erreur VESA" "$work/app.out" || fail "the text screen was not printed"
    ;;

gamepad_layout)
    # A gamepad: its sticks and A where the gamepad layout puts them; with
    # --raw-axes, its own numbering (axis 3 the left trigger at its stop, A
    # on button 2). The sticks sweep both stops for 8 seconds, long after
    # the type is chosen, then rest with A held.
    sweep() {
        for f in $(seq 0 20 540); do
            echo "$f stick -1 -1 $1 -1"
            echo "$((f + 10)) stick 1 1 $2 1"
        done
    }
    { sweep -1 1; echo "560 stick 0.5 -0.5 0.3 -0.3"; echo "560 press 1"; } >"$work/pad"
    # What the port shows of it in the pad's own numbering, as a stick: the
    # trigger at its stop on axis 3, the right stick's X on axis 4.
    { sweep -1 -1; echo "560 stick 0.5 -0.5 -1 0.3"; echo "560 press 2"; } >"$work/raw"
    for v in pad raw; do
        { cat "$work/$v"; printf '35 key enter\n700 shot %s.png\n710 key esc\n' "$v"; } |
            sort -n -s -k1,1 >"$work/$v.script"
        headless --script "$work/$v.script" || fail "headless reference run failed"
    done
    distinct "$work/pad.png" "$work/raw.png"
    start_display
    launch --virtual-gamepad "$work/pad"
    wait_title "TestManette - TestManette virtual gamepad" 10
    key Return
    wait_for "$work/pad.png" 20
    key Escape
    finish_with 0
    grep -q "on the game port: TestManette virtual gamepad (gamepad layout)" "$work/app.err" ||
        fail "the layout was not said"
    launch --virtual-gamepad "$work/pad" --raw-axes
    wait_title "TestManette - TestManette virtual gamepad" 10
    key Return
    wait_for "$work/raw.png" 20
    key Escape
    finish_with 0
    grep -q "on the game port: TestManette virtual gamepad (own numbering)" "$work/app.err" ||
        fail "the layout was not said"
    ;;

pad_mapping)
    # Left Alt+M on a joystick SDL does not know: its buttons, pressed in
    # turn over and over, answer the first six controls (an input given is
    # passed over, so they come in order whichever is first); Esc skips the
    # rest and never reaches the tester, whose menu it would end. The line
    # is kept in the mappings file and the device is then a gamepad.
    for f in $(seq 0 60 7200); do
        b=$(((f / 60) % 6 + 1))
        echo "$f press $b"
        echo "$((f + 30)) release $b"
    done >"$work/buttons"
    : >"$work/mappings.txt"
    menu_reference
    start_display
    launch --virtual-joystick "$work/buttons" --mappings "$work/mappings.txt"
    wait_title "TestManette - TestManette virtual stick" 10
    wait_for "$work/menu.png" 10
    key alt+m
    for _ in $(seq 600); do
        grep -q "mapping: Press Start" "$work/app.err" && break
        sleep 0.05
    done
    grep -q "mapping: Press Start" "$work/app.err" || fail "the buttons did not answer: $(cat "$work/app.err")"
    for _ in $(seq 15); do key Escape; done
    for _ in $(seq 600); do
        grep -q "Mapping kept in" "$work/app.err" && break
        sleep 0.05
    done
    grep -q "Mapping kept in $work/mappings.txt" "$work/app.err" || fail "the line was not kept: $(cat "$work/app.err")"
    [[ $(wc -l <"$work/mappings.txt") == 1 ]] || fail "the file holds: $(cat "$work/mappings.txt")"
    grep -qE '^[0-9a-f]{32},TestManette virtual stick,a:b[0-5],b:b[0-5],x:b[0-5],y:b[0-5],back:b[0-5],guide:b[0-5],platform:Linux,$' \
        "$work/mappings.txt" || fail "the file holds: $(cat "$work/mappings.txt")"
    for _ in $(seq 200); do
        grep -q "(gamepad layout)" "$work/app.err" && break
        sleep 0.05
    done
    grep -q "on the game port: TestManette virtual stick (gamepad layout)" "$work/app.err" ||
        fail "the device was not opened again as a gamepad: $(cat "$work/app.err")"
    # The menu still there, beside the panel that came with Alt+M: the
    # Escapes were the mapping's.
    wait_for "$work/menu.png" 10 320x200+0+0
    key Escape
    key Escape
    finish_with 0
    # The next start reads the file: the device is a gamepad from the first.
    "$launcher" --list-joysticks --virtual-joystick "$work/buttons" --mappings "$work/mappings.txt" \
        >"$work/list.out" 2>&1 || fail "--list-joysticks failed: $(cat "$work/list.out")"
    grep -q "TestManette virtual stick.*gamepad layout" "$work/list.out" ||
        fail "the kept line was not read at start: $(cat "$work/list.out")"
    ;;

fits_the_display)
    # --scale 5 asks for 1600x1200 on a 1024x768 screen: the window opens at
    # the screen's size, in the same shape; --scale 3 fits as it is.
    start_display
    for want in "5 1024x768" "3 960x720"; do
        launch --demo --aspect on --scale "${want% *}"
        geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
        [[ $geometry == "${want#* }" ]] || fail "--scale ${want% *}: a window of $geometry"
        kill -INT "$app_pid"
        finish_with 130
    done
    ;;

close_button)
    # The close button ends the run with 0, as Esc does: in the tester, on the
    # waiting screen; on a failed run's last screen it ends it with the
    # program's code, as a key does.
    [[ -x $close_request ]] || fail "no close_request"
    start_display
    echo "0 stick 0 0 0 0" >"$work/vj"
    menu_reference
    launch --virtual-joystick "$work/vj"
    wait_for "$work/menu.png" 10
    "$close_request" "$window" || fail "the close request was not sent"
    finish_with 0
    grep -q "the window was closed" "$work/app.err" || fail "no word of the close"
    printf '0 unplug\n' >"$work/gone"
    launch --virtual-joystick "$work/gone"
    wait_title "TestManette - waiting for a joystick" 10
    "$close_request" "$window" || fail "the close request was not sent"
    finish_with 0
    launch --stick none
    wait_title "TestManette - ended with exit code 1: press a key to close" 10
    "$close_request" "$window" || fail "the close request was not sent"
    finish_with 1
    ;;

held_hint)
    # A failed run's last screen at --scale 3: the window grows by the panel,
    # which says what the code means (the line standard error has) and that
    # a key closes the window, pixel for pixel as HELD_PICTURE paints it.
    echo "0 stick 0 0 0 0" >"$work/vj"
    headless --video no-320x200 --script "$work/vj"
    line=$(sed -n 's/^testmanette: \(exit code 1: .*\)/\1/p' "$work/headless.err")
    [[ -n $line ]] || fail "no English line from the headless run"
    rows=$("$held_picture" "$work/held_full.png" 1 "$line") || fail "no picture of the panel"
    convert "$work/held_full.png" -crop "320x$rows+0+0" +repage "$work/held.png" || fail "no crop"
    start_display 1600x900
    launch --scale 3 --aspect on --video no-320x200 --virtual-joystick "$work/vj"
    wait_title "TestManette - ended with exit code 1: press a key to close" 10
    wait_geometry 1600x720 10
    wait_for "$work/held.png" 10 "320x$rows+960+0"
    grep -qF "testmanette: $line" "$work/app.err" || fail "the English line is not on standard error"
    key space
    finish_with 1
    ;;

fits_with_decorations)
    # Under a window manager that frames the window (evilwm, 4-pixel borders),
    # --scale 5 on a 1024x768 screen: the window and its frame fit the screen,
    # in the tester's 4:3 shape; --scale 3 and its frame fit as they are.
    command -v evilwm >/dev/null || fail "no evilwm"
    start_display
    evilwm -bw 4 >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || fail "evilwm did not start"
    for scale in 5 3; do
        launch --demo --aspect on --scale "$scale"
        framed=""
        for _ in $(seq 200); do
            framed=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
            [[ -n $framed ]] && break
            sleep 0.05
        done
        [[ $framed == "4, 4, 4, 4" ]] || fail "the window manager did not frame the window ($framed)"
        want=$([[ $scale == 5 ]] && echo 1013x760 || echo 960x720)
        wait_geometry "$want" 10
        kill -INT "$app_pid"
        finish_with 130
    done
    kill "$wm_pid" 2>/dev/null
    wm_pid=""
    ;;

desktop_scale)
    # GDK_SCALE=2 without --scale: the default window twice its size (6 times
    # 320x240); --scale given is kept as it is.
    start_display 2048x1536
    for want in "none 1920x1440" "2 640x480"; do
        scale=${want% *}
        args=(--demo)
        [[ $scale != none ]] && args+=(--scale "$scale")
        (
            trap - INT  # as launch does
            GDK_SCALE=2 exec "$launcher" "${args[@]}" >"$work/app.out" 2>"$work/app.err"
        ) &
        app_pid=$!
        await_window
        wait_geometry "${want#* }" 10
        kill -INT "$app_pid"
        finish_with 130
    done
    ;;

inspector_panel)
    # --inspect at --scale 3: the tester's 960x720 and the panel beside it,
    # 640x720, pixel for pixel. Its device lines are PANEL_PICTURE's for the
    # stick as it is: at rest, then moved with button 2 and hat 1 (frame 700,
    # 10 s after the window opened, long after the panel first shows).
    printf '0 stick 0 0 0 0\n700 stick -1 0.5 0 0\n700 press 2\n700 hat 1 up\n' >"$work/vj"
    listed=$("$launcher" --virtual-joystick "$work/vj" --list-joysticks) || fail "no list"
    guid=$(sed -n 's/.*GUID \([0-9a-f]*\),.*/\1/p' <<<"$listed")
    [[ ${#guid} == 32 ]] || fail "no GUID in the list: $listed"
    name="TestManette virtual stick"
    rows=$("$panel_picture" "$work/rest_panel.png" "$name" "$guid" 0,0,0,0 000000 centre,centre) ||
        fail "no picture of the panel"
    "$panel_picture" "$work/moved_panel.png" "$name" "$guid" -32767,16384,0,0 010000 up,centre >/dev/null ||
        fail "no picture of the panel"
    for v in rest moved; do
        convert "$work/${v}_panel.png" -crop "320x$rows+0+0" +repage "$work/$v.png" || fail "no crop"
    done
    distinct "$work/rest.png" "$work/moved.png"
    start_display 1600x900
    launch --scale 3 --aspect on --inspect --virtual-joystick "$work/vj" --record "$work/rec.script"
    wait_geometry 1600x720 10
    wait_for "$work/rest.png" 10 "320x$rows+960+0"
    # Alt+I hides it, the window shrinking to the tester's size, and shows it
    # again; neither is a key of the program's (the recording has none).
    key alt+i
    wait_geometry 960x720 10
    key alt+i
    wait_geometry 1600x720 10
    wait_for "$work/rest.png" 10 "320x$rows+960+0"
    key Return
    wait_for "$work/moved.png" 20 "320x$rows+960+0"
    key Escape
    finish_with 0
    keys=$(grep -o 'key [a-z]*' "$work/rec.script" | tr '\n' ' ')
    [[ $keys == "key enter key esc " ]] || fail "the program got the keys: $keys"
    # Through SDL's renderer the panel is the same, pixel for pixel.
    launch --scale 3 --aspect on --inspect --virtual-joystick "$work/vj" --renderer software
    wait_geometry 1600x720 10
    wait_for "$work/rest.png" 10 "320x$rows+960+0"
    kill -INT "$app_pid"
    finish_with 130
    ;;

inspector_beside_the_screen)
    # The same script in a window without the panel and in one with it: the
    # tester's 320x200 is the headless picture in both; the script's own
    # shots (from video memory) are the same too.
    cat >"$work/window.script" <<'SC'
20 key enter
100 stick 0.5 -0.5 0.3 -0.3
120 press 3
150 shot window.png
700 key esc
SC
    sed 's/window.png/headless.png/' "$work/window.script" >"$work/headless.script"
    headless --script "$work/headless.script" || fail "headless run failed"
    start_display
    launch --script "$work/window.script"
    wait_geometry 320x200 10
    wait_for "$work/headless.png" 10
    finish_with 0
    mv "$work/window.png" "$work/without.png"
    # Below 720 pixels the panel keeps its 640 columns of pixels and shows
    # the rows that fit (12 at 200): its text stays the font's own size.
    launch --script "$work/window.script" --inspect
    wait_geometry 960x200 10
    wait_for "$work/headless.png" 10 320x200+0+0
    finish_with 0
    [[ $(differing "$work/window.png" "$work/headless.png") == 0 ]] ||
        fail "the script's shot differs with the panel shown"
    [[ $(differing "$work/without.png" "$work/headless.png") == 0 ]] ||
        fail "the script's shot differs without the panel"
    ;;

two_sticks)
    # Two virtual sticks through a Y-cable, type 4a4b (the menu's first
    # choice, Enter): A's axes 1-2 and buttons 1-2 on the port's 1-2, B's on
    # 3-4; A's own axes 3-4 and button 3 reach nothing. B is pulled out at
    # frame 840: the four-axis loop then times out (axes 3-4 never fall) and
    # keeps axis 1 alone, which still follows A, as do buttons 1-2 (A moves
    # at frame 1120).
    printf '0 stick -1 0.5 0.3 0.3\n0 press 1\n0 press 3\n1120 stick 1 -1 0 0\n1120 release 1\n1120 press 2\n' >"$work/a"
    printf '0 stick 1 -0.5 -0.7 -0.7\n0 press 2\n840 unplug\n' >"$work/b"
    menu_reference
    start_display
    launch --virtual-joystick "$work/a" --virtual-joystick "$work/b" --trace "$work/t.json" \
        --inspect-log "$work/inspect.json" --record "$work/rec.script"
    wait_title "TestManette - TestManette virtual stick A + TestManette virtual stick B" 10
    wait_for "$work/menu.png" 10
    key Return
    both='"Brut":[24,849,1124,299],'
    wait_growing "$work/t.json" "$both" 20
    wait_title "TestManette - TestManette virtual stick A + TestManette virtual stick B unplugged" 20
    a_alone='"Brut":[1124,0,0,0],'
    wait_growing "$work/t.json" "$a_alone" 20
    key Escape
    finish_with 0
    n_both=$(first_line "$both\"Mini\"" "$work/t.json")
    n_unplugged=$(first_line '"Brut":[24,0,0,0],' "$work/t.json")
    n_alone=$(first_line "$a_alone" "$work/t.json")
    ((n_both > 0 && n_unplugged > n_both && n_alone > n_unplugged)) ||
        fail "the trace's samples are not A + B, then A alone (lines $n_both, $n_unplugged, $n_alone)"
    # The buttons with each: A's 1 and B's 2 (the port's 4); then A's 1; then A's 2.
    for check in "$n_both 1,0,0,1" "$n_unplugged 1,0,0,0" "$n_alone 0,1,0,0"; do
        sed -n "${check% *}p" "$work/t.json" | grep -qF "\"Boutons\":[${check#* },0,0,0,0]" ||
            fail "line ${check% *} of the trace has not the buttons ${check#* }: $(sed -n "${check% *}p" "$work/t.json")"
    done
    grep -q "on the game port through a Y-cable: stick A TestManette virtual stick A (own numbering), stick B TestManette virtual stick B (own numbering)" "$work/app.err" ||
        fail "the two sticks were not named"
    grep -q "stick B TestManette virtual stick B unplugged" "$work/app.err" || fail "B's unplug was not said"
    # The inspector's log of the window: a line a second, the port as the
    # two sticks made it.
    (($(grep -c '^{"us":[0-9]*,"frame":[0-9]*,"plugged":true,' "$work/inspect.json") >= 2)) ||
        fail "the inspector's log has not a line a second: $(head -3 "$work/inspect.json")"
    grep -q '{"axis":3,"count":1124,' "$work/inspect.json" || fail "the log never saw B's axis 1 on axis 3"
    grep -q '{"axis":3,"count":null,"times_out":true,' "$work/inspect.json" ||
        fail "the log never saw axis 3 time out once B was pulled out"
    # The recording keeps the pair as one four-axis stick: replayed headless,
    # the driver sees A + B, then A alone, in that order.
    "$launcher" --headless --script "$work/rec.script" --trace "$work/replay.json" \
        >/dev/null 2>"$work/replay.err" || fail "the replay failed: $(cat "$work/replay.err")"
    r_both=$(first_line "$both" "$work/replay.json")
    r_alone=$(first_line "$a_alone" "$work/replay.json")
    ((r_both > 0 && r_alone > r_both)) ||
        fail "the replay's samples are not A + B, then A alone (lines $r_both, $r_alone)"
    ;;

two_sticks_swap_in_one_frame)
    # Stick A is pulled out, then plugged back in the very frame stick B is
    # pulled out: each lands where it belongs, A on its lead again (its axis
    # 1 on the port's, 849 reads at 0.5), B gone.
    printf '0 stick 0.5 0 0 0\n140 unplug\n280 plug\n' >"$work/a"
    printf '0 stick -0.5 0 0 0\n280 unplug\n' >"$work/b"
    start_display
    launch --virtual-joystick "$work/a" --virtual-joystick "$work/b" --trace "$work/t.json"
    wait_title "TestManette - TestManette virtual stick A + TestManette virtual stick B" 10
    key Return
    wait_title "TestManette - TestManette virtual stick A unplugged + TestManette virtual stick B" 20
    wait_title "TestManette - TestManette virtual stick A + TestManette virtual stick B unplugged" 20
    wait_growing "$work/t.json" '"Brut":[849,0,0,0],' 20
    key Escape
    finish_with 0
    [[ $(count "stick A TestManette virtual stick A unplugged" "$work/app.err") == 1 ]] ||
        fail "A's unplug was not said once"
    ;;

signal_during_lines)
    # A SIGTERM while the replay runs many lines with no frame between them:
    # at one frame, and in the end lines once the program has ended. Each run
    # waits in a dump to a FIFO nobody reads (its fd 7 here, held open), and
    # gets the signal there: it ends at once with 143, the shot before is
    # whole, and none of the thousand after is taken.
    mkfifo "$work/pipe" || fail "no FIFO"
    many=$(for i in $(seq 0 999); do echo "LATER shot s$i.png"; done)
    for where in frame end; do
        rm -f "$work"/*.png
        if [[ $where == frame ]]; then
            printf '0 stick 0 0 0 0\n10 shot first.png\n10 dump pipe\n%s\n' "${many//LATER/10}" >"$work/lines.script"
        else
            printf '0 stick 0 0 0 0\n31 key esc\n40 key esc\nend shot first.png\nend dump pipe\n%s\n' \
                "${many//LATER/end}" >"$work/lines.script"
        fi
        exec 7<>"$work/pipe"
        start_display
        launch --script "$work/lines.script"
        # The pipe holds all it can: the dump waits on it.
        for _ in $(seq 600); do
            full=$(/usr/bin/python3 -c 'import array, fcntl, termios
n = array.array("i", [0]); fcntl.ioctl(7, termios.FIONREAD, n); print(n[0])')
            ((full >= 65536)) && break
            kill -0 "$app_pid" 2>/dev/null || fail "$where: the launcher ended before the dump"
            sleep 0.05
        done
        ((full >= 65536)) || fail "$where: the dump never filled the pipe"
        kill -TERM "$app_pid"
        finish_with 143
        exec 7>&-
        grep -qxF "testmanette: terminated (SIGTERM)" "$work/app.err" ||
            fail "$where: the run did not end on the signal's word"
        [[ $(head -c 4 "$work/first.png" | od -An -c | tr -d ' ') == 211PNG ]] ||
            fail "$where: the shot before the dump is not a picture"
        [[ ! -e $work/s0.png ]] || fail "$where: a shot was taken after the signal"
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    done
    ;;

*)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
