#!/usr/bin/env bash
# Builds the tester and runs it in a window with the built-in demo stick.
# Extra arguments go to the launcher (try --help, or --joystick 0 with a real
# device); the demo stick stays unless they choose a device, a stick or the
# headless host themselves, so `scripts/run.sh --scale 2` still shows a stick
# that moves on a machine without a joystick.

# launcher_arguments ARGS...: sets `launched` to ARGS, with --demo in front
# unless one of them chooses what drives the port or what runs: a device
# (--joystick, --joystick-b, --virtual-joystick, --virtual-gamepad,
# --list-joysticks), the
# demo itself, a stick model (--stick), a replay that brings its own stick
# (--script), the headless host (which refuses --demo), or a text to print
# (--help, -h, --version). The value of an option is never taken for an
# option.
launcher_arguments() {
    launched=("$@")
    local skip=0 arg
    for arg in "$@"; do
        if ((skip)); then
            skip=0
            continue
        fi
        case ${arg%%=*} in
            --joystick | --joystick-b | --demo | --stick | --virtual-joystick | --virtual-gamepad | \
                --headless | --list-joysticks | --help | -h | --version | --script)
                return 0 ;;
            --out | --dir | --heap | --rom-font | --video | --trace | --inspect-log | --frames | --scale | \
                --aspect | --scaler | --renderer | --record)
                [[ $arg == *=* ]] || skip=1 ;;
        esac
    done
    launched=(--demo "$@")
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    cd "$(dirname "$0")/.."
    scripts/deps.sh run
    cmake --preset app >/dev/null
    cmake --build --preset app -j"$(nproc)" --target testmanette
    launcher_arguments "$@"
    exec build/app/testmanette "${launched[@]}"
fi
