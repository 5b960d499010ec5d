#!/usr/bin/env bash
# The icon is the joystick's square of the tester's picture as pcxshow shows
# it, each pixel doubled; a picture the reader refuses gives no icon.
#
#   icon_test.sh MAKE_ICON PCXSHOW PICTURE
set -uo pipefail
make_icon=$1
pcxshow=$2
picture=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$make_icon" "$picture" "$work/icon.png" || fail "make_icon: exit code $?"
"$pcxshow" "$picture" --png "$work/screen.png" || fail "pcxshow: exit code $?"
convert "$work/screen.png" -crop 128x128+111+62 +repage -scale 200% "$work/want.png" ||
    fail "convert failed"
[[ $(identify -format %wx%h "$work/icon.png") == 256x256 ]] || fail "the icon is not 256x256"
n=$(compare -metric AE "$work/icon.png" "$work/want.png" null: 2>&1)
[[ $n == 0 ]] || fail "$n pixels of the icon differ from the picture's square"

"$make_icon" "$picture" "$work/small.png" 128 || fail "make_icon at 128: exit code $?"
[[ $(identify -format %wx%h "$work/small.png") == 128x128 ]] || fail "SIZE 128 is not 128x128"

# A picture of the wrong version: the reader's error screen, no icon.
cp "$picture" "$work/Bad.pcx"
printf '\x03' | dd of="$work/Bad.pcx" bs=1 seek=1 conv=notrunc status=none
"$make_icon" "$work/Bad.pcx" "$work/bad.png" 2>"$work/bad.err"
code=$?
[[ $code == 1 ]] || fail "a refused picture gives exit code $code, not 1"
[[ ! -e $work/bad.png ]] || fail "a refused picture still gives an icon"
grep -q "could not be shown" "$work/bad.err" || fail "no reason given: $(cat "$work/bad.err")"
echo "icon: passed"
