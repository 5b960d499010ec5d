#!/bin/sh
# One rule of what a target may include, probed with the target's own include
# folders: each header given with --sees is found, each given with --not is
# not (the preprocessor says so, not some other error). A library that is a
# system header everyone finds (libpng's) is probed in the target's archive
# instead: --no-symbols PATTERN ARCHIVE fails when the archive refers to a
# symbol that matches.
#
# usage: probe.sh CXX [--sees H]... [--not H]... [--no-symbols PATTERN ARCHIVE] -- FLAG...
#   H: a header as an #include spells it, "host/common/launch.h" or <SDL.h>
set -eu
cxx=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: > "$tmp/sees"
: > "$tmp/not"
pattern=
archive=
while [ "$1" != "--" ]; do
    case $1 in
        --sees) echo "$2" >> "$tmp/sees"; shift 2 ;;
        --not) echo "$2" >> "$tmp/not"; shift 2 ;;
        --no-symbols) pattern=$2; archive=$3; shift 3 ;;
        *) echo "probe: unknown argument $1" >&2; exit 2 ;;
    esac
done
shift

spelled() {
    case $1 in
        \<*) echo "#include $1" ;;
        *) echo "#include \"$1\"" ;;
    esac
}

status=0
while read -r header; do
    spelled "$header" > "$tmp/probe.cpp"
    if ! "$cxx" -std=c++20 -E "$@" "$tmp/probe.cpp" -o /dev/null 2> "$tmp/err"; then
        cat "$tmp/err" >&2
        echo "probe: $header should be found and is not" >&2
        status=1
    fi
done < "$tmp/sees"
while read -r header; do
    spelled "$header" > "$tmp/probe.cpp"
    if "$cxx" -std=c++20 -E "$@" "$tmp/probe.cpp" -o /dev/null 2> "$tmp/err"; then
        echo "probe: $header is found across the line" >&2
        status=1
    elif ! grep -q "No such file or directory" "$tmp/err"; then
        cat "$tmp/err" >&2
        echo "probe: $header failed for another reason than not being found" >&2
        status=1
    fi
done < "$tmp/not"
if [ -n "$archive" ]; then
    if nm --undefined-only "$archive" | awk '{ print $NF }' | grep -E "$pattern" > "$tmp/symbols"; then
        echo "probe: $archive refers to:" >&2
        sed 's/^/    /' "$tmp/symbols" >&2
        status=1
    fi
fi
exit $status
