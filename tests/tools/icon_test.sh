#!/usr/bin/env bash
# The icon at every size the desktop asks for: a square of that size, drawn
# whole (a band of transparent background along every edge, a sixteenth of the
# side and at least a pixel, so nothing is cut) and filling most of the square
# inside it, the same bytes every time. A bad command line is refused, and an
# output that cannot be written is an error.
#
#   icon_test.sh MAKE_ICON
set -uo pipefail
make_icon=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for size in 16 22 24 32 48 64 128 256; do
    icon=$work/$size.png
    "$make_icon" "$icon" "$size" || fail "make_icon at $size: exit code $?"
    [[ $(identify -format '%wx%h' "$icon") == "${size}x$size" ]] || fail "the $size icon is not ${size}x$size"
    # The corners are background, so trimming leaves the box around everything drawn.
    [[ $(convert "$icon" -format '%[fx:p{0,0}.a+p{w-1,0}.a+p{0,h-1}.a+p{w-1,h-1}.a]' info:) == 0 ]] ||
        fail "the $size icon's corners are not transparent"
    box=$(convert "$icon" -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "the $size icon's drawing: '$box'"
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    margin=$((size / 16 > 1 ? size / 16 : 1))
    ((x >= margin && y >= margin && x + w <= size - margin && y + h <= size - margin)) ||
        fail "the $size icon's drawing ($box) comes closer than $margin pixels to an edge"
    ((w * 4 >= size * 3 && h * 4 >= size * 3)) ||
        fail "the $size icon's drawing ($box) fills less than three quarters of the side"
    "$make_icon" "$work/again.png" "$size" && cmp -s "$icon" "$work/again.png" ||
        fail "the $size icon is not the same bytes twice"
done

# Sizes outside 16..1024 and malformed command lines: exit code 64, no file.
for args in "" "$work/x.png" "$work/x.png 15" "$work/x.png 1025" "$work/x.png 32px" \
    "$work/x.png -32" "$work/x.png 32 32"; do
    # shellcheck disable=SC2086 # each case is its words
    "$make_icon" $args 2>/dev/null
    code=$?
    [[ $code == 64 ]] || fail "make_icon $args: exit code $code, not 64"
    [[ ! -e $work/x.png ]] || fail "make_icon $args still wrote a picture"
done

"$make_icon" "$work/no/such/folder/icon.png" 32 2>"$work/err"
code=$?
[[ $code == 74 ]] || fail "an output that cannot be written gives exit code $code, not 74"
[[ -s $work/err ]] || fail "an output that cannot be written gives no reason"
echo "icon: passed"
