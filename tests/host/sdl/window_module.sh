#!/usr/bin/env bash
# The window module as the launcher finds it beside itself: a module that
# cannot be loaded (empty, not ELF, another program, cut short anywhere) ends
# the run with 69 and a reason, never with a signal; the real one loads (and,
# with no display, ends with 69 for that), cut after its last mapped byte too.
#
#   window_module.sh LAUNCHER MODULE
set -uo pipefail
launcher=$1
module=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$module")
# Where the last segment that dlopen maps ends: the module needs no byte after.
load_end=$(readelf -lW "$module" | awk '$1 == "LOAD" { print $2, $5 }' |
    while read -r offset bytes; do echo $((offset + bytes)); done | sort -n | tail -1)
[[ -n $load_end ]] || { echo "FAIL: no loaded segment in $module" >&2; exit 1; }
failed=0
passed=0

# case | how the module beside the launcher is made | what standard error must hold
table="
real         | cp '$module' M                        | no window can be opened
segments all | head -c $load_end '$module' >M        | no window can be opened
empty        | : >M                                  | cannot be loaded
not ELF      | head -c 100000 /dev/urandom >M        | cannot be loaded
a program    | cp /bin/true M                        | cannot be loaded
ELF header   | head -c 40 '$module' >M               | the file is cut short
headers cut  | head -c 100 '$module' >M              | the file is cut short
in a segment | head -c $((load_end / 2)) '$module' >M | the file is cut short
one byte off | head -c $((load_end - 1)) '$module' >M | the file is cut short
"
while IFS='|' read -r what make want; do
    what=$(echo "$what" | xargs)
    [[ -z $what ]] && continue
    want=$(echo "$want" | xargs)
    dir="$work/$what"
    mkdir -p "$dir"
    cp "$launcher" "$dir/testmanette"
    (cd "$dir" && eval "${make//M/$name}")
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$dir/testmanette" >/dev/null 2>"$dir/err"
    rc=$?
    if [[ $rc != 69 ]] || ! grep -qF "$want" "$dir/err"; then
        echo "FAIL ($what): exit code $rc, not 69 with '$want': $(cat "$dir/err")" >&2
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done <<<"$table"
echo "$passed passed, $failed failed"
((failed == 0))
