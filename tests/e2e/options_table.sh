#!/usr/bin/env bash
# Every option in each front end is honoured or refused, as --help says: the
# table below says which front end takes each option; --help must tag the
# option so ([both], [window], [headless]) and list no option the table lacks;
# the launcher must refuse the option in the other front end (exit code 64,
# naming it) and take it in its own.
#
#   options_table.sh LAUNCHER window|no-window
#
# Taken, headless: a run that chooses the type and ends with Esc (exit 0).
# Taken, window: the launcher gets as far as opening the window, with no
# display to open it on (exit 69), or ends as the option says (0).
set -uo pipefail
launcher=$1
window=${2:-window}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/dos" "$work/out"
cp "$(dirname "$launcher")/Manette.pcx" "$work/dos/" ||
    { echo "FAIL: no picture beside $launcher" >&2; exit 1; }
printf '10 key enter\n20 key esc\n' >"$work/run.script"
printf '0 stick 0 0 0 0\n' >"$work/vj.script"
head -c 2048 /dev/zero >"$work/font.bin"
: >"$work/mappings.txt"

# option | its value | exit code when taken, headless | window ("-": refused)
# An option of the other front end is refused whatever its value: the rows
# that give one its default value check that.
table="
--help             |                     | 0 | 0
--version          |                     | 0 | 0
--stick            | 2a2b                | 0 | 69
--video            | vbe3,start-mode=13  | 0 | 69
--dir              | $work/dos           | 0 | 69
--heap             | 500000              | 0 | 69
--rom-font         | $work/font.bin      | 0 | 69
--script           | $work/run.script    | 0 | 69
--out              | $work/out           | 0 | 69
--trace            | $work/trace.jsonl   | 0 | 69
--inspect-log      | $work/inspect.jsonl | 0 | 69
--frames           | 100000              | 0 | -
--frames           | 4200                | 0 | -
--record           | $work/rec.script    | - | 69
--mappings         | $work/mappings.txt  | - | 69
--joystick         | 0                   | - | 69
--joystick-b       | 1                   | - | 69
--inspect          |                     | - | 69
--list-joysticks   |                     | - | 0
--demo             |                     | - | 69
--scale            | 2                   | - | 69
--fullscreen       |                     | - | 69
--aspect           | off                 | - | 69
--aspect           | on                  | - | 69
--scaler           | nearest             | - | 69
--scaler           | sharp               | - | 69
--raw-axes         |                     | - | 69
--renderer         | software            | - | 69
--virtual-joystick | $work/vj.script     | - | 69
--virtual-gamepad  | $work/vj.script     | - | 69
"

failed=0
passed=0
fail() {
    echo "FAIL: $*" >&2
    failed=$((failed + 1))
}

help=$("$launcher" --help) || fail "--help: exit code $?"
# The tag of each option line of the help: "  --name ... [tag] ...".
declare -A tag_of
option_line='^  (--[a-z-]+)'
tag='\[(both|window|headless)\]'
while IFS= read -r line; do
    [[ $line =~ $option_line ]] || continue
    name=${BASH_REMATCH[1]}
    [[ $line =~ $tag ]] && tag_of[$name]=${BASH_REMATCH[1]}
done <<<"$help"
listed=$(grep -oE '^  --[a-z-]+' <<<"$help" | sed 's/^  //' | sort -u)

# run NAME ARGS...: the launcher with no display to open a window on; sets
# code, and err to its standard error.
run() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$launcher" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
    code=$?
    err=$(cat "$work/$name.err")
}

# check FRONT OPTION WANT ARGS...: the run of ARGS gives WANT, or is refused
# naming OPTION when WANT is "-".
check() {
    local front=$1 option=$2 want=$3
    shift 3
    run "$front${option}" "$@"
    if [[ $want == - ]]; then
        if [[ $code != 64 || $err != *"$option: "*"not for"* ]]; then
            fail "$front: $option is not refused (exit code $code): $err"
            return
        fi
    elif [[ $code != "$want" || $err == *"not for"* ]]; then
        fail "$front: $option: exit code $code, not $want: $err"
        return
    fi
    passed=$((passed + 1))
}

trim() {
    local s=${1#"${1%%[! ]*}"}
    printf '%s' "${s%"${s##*[! ]}"}"
}

declare -A in_table
while IFS='|' read -r option value headless windowed; do
    option=$(trim "$option")
    [[ -z $option ]] && continue
    value=$(trim "$value")
    headless=$(trim "$headless")
    windowed=$(trim "$windowed")
    in_table[$option]=1
    args=("$option")
    [[ -n $value ]] && args+=("$value")

    want_tag=both
    [[ $headless == - ]] && want_tag=window
    [[ $windowed == - ]] && want_tag=headless
    if [[ ${tag_of[$option]:-} != "$want_tag" ]]; then
        fail "--help tags $option '${tag_of[$option]:-nothing}', not [$want_tag]"
    else
        passed=$((passed + 1))
    fi

    check headless "$option" "$headless" --headless --dir "$work/dos" --script "$work/run.script" \
        "${args[@]}"
    [[ $window == window ]] &&
        check window "$option" "$windowed" --dir "$work/dos" --script "$work/run.script" "${args[@]}"
done <<<"$table"

# A mappings file that is not there is refused before any window opens.
if [[ $window == window ]]; then
    run missing-mappings --dir "$work/dos" --mappings "$work/none.txt"
    if [[ $code != 64 || $err != *"--mappings: "*"none.txt"*"cannot be read"* ]]; then
        fail "--mappings with a missing file: exit code $code: $err"
    else
        passed=$((passed + 1))
    fi
fi

# The help lists no option that the table does not check (--headless chooses
# the front end itself).
for option in $listed; do
    [[ $option == --headless || -n ${in_table[$option]:-} ]] ||
        fail "--help lists $option, which this table does not check"
done

echo "$passed passed, $failed failed"
((failed == 0))
