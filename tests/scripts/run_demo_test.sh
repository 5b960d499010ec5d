#!/usr/bin/env bash
# scripts/run.sh keeps its demo stick unless the arguments choose what drives
# the port or what runs: its own rule, sourced from the script, over a table.
#
#   run_demo_test.sh [RUN_SH]
set -uo pipefail
run_sh=${1:-$(dirname "$0")/../../scripts/run.sh}
# shellcheck source=../../scripts/run.sh
source "$run_sh" || { echo "FAIL: cannot source $run_sh" >&2; exit 1; }

# arguments given | what the launcher gets  (words split on spaces; "" for none)
cases=(
    "|--demo"
    "--scale 2|--demo --scale 2"
    "--fullscreen --aspect off|--demo --fullscreen --aspect off"
    "--record r.script|--demo --record r.script"
    "--video vga --heap 2000 --dir d --trace t --renderer software|--demo --video vga --heap 2000 --dir d --trace t --renderer software"
    "--joystick 0|--joystick 0"
    "--joystick=Pad|--joystick=Pad"
    "--joystick-b 1|--joystick-b 1"
    "--inspect|--demo --inspect"
    "--inspect-log --joystick|--demo --inspect-log --joystick"
    "--scale 2 --demo|--scale 2 --demo"
    "--stick hat-buttons|--stick hat-buttons"
    "--stick=none --scale 1|--stick=none --scale 1"
    "--virtual-joystick v.script|--virtual-joystick v.script"
    "--list-joysticks|--list-joysticks"
    "--script replay.script --scale 2|--script replay.script --scale 2"
    "--headless --script s|--headless --script s"
    "--help|--help"
    "-h|-h"
    "--version|--version"
    # The value of an option is no option: a recording or a folder named like one.
    "--record --stick|--demo --record --stick"
    "--dir --headless --scale 3|--demo --dir --headless --scale 3"
    "--out=--script|--demo --out=--script"
    # ... but the option after an '=' value is one.
    "--trace=t --joystick 1|--trace=t --joystick 1"
    # Not an option of the launcher: left for it to refuse, with the demo.
    "--bogus|--demo --bogus"
    "--stickx|--demo --stickx"
)

failed=0
passed=0
for row in "${cases[@]}"; do
    given=${row%%|*}
    want=${row#*|}
    read -r -a args <<<"$given"
    launcher_arguments "${args[@]}"
    got="${launched[*]}"
    if [[ $got == "$want" ]]; then
        passed=$((passed + 1))
    else
        echo "FAIL: run.sh $given: the launcher would get '$got', not '$want'" >&2
        failed=$((failed + 1))
    fi
done
# An argument with a space stays one argument.
launcher_arguments --record "my run.script"
if [[ ${#launched[@]} == 3 && ${launched[2]} == "my run.script" ]]; then
    passed=$((passed + 1))
else
    echo "FAIL: an argument with a space was split: ${launched[*]}" >&2
    failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
((failed == 0))
