#!/usr/bin/env bash
# Builds the DOS program and runs it in DOSBox with your own joystick, which
# DOSBox puts on its game port. DOSBox decodes the port at 201h only, so this
# runs TESTM201.EXE (the tester reading 201h).
#
#   scripts/dos.sh [TYPE]
#
# TYPE is DOSBox's joysticktype: auto (the default: what the host's sticks
# give), 2axis (two sticks), 4axis, 4axis_2, fcs (a hat on the fourth axis),
# ch (a hat on the buttons) or none. Esc in the tester, then the DOSBox window
# closes.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-auto}
case $type in
    auto | 2axis | 4axis | 4axis_2 | fcs | ch | none) ;;
    *) echo "usage: $0 [auto|2axis|4axis|4axis_2|fcs|ch|none]" >&2; exit 64 ;;
esac
scripts/deps.sh dos
cmake --preset dos >/dev/null
cmake --build --preset dos

drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
cp build/dos/TESTM201.EXE build/dos/TESTMAN.EXE "$drive/"
cp assets/Manette.pcx "$drive/MANETTE.PCX"
# A 386-class machine with an S3 card (VBE 2.0); the port's timing from
# DOSBox's clock, as a real stick's would be.
cat >"$drive/dosbox.conf" <<CONF
[dosbox]
machine=svga_s3
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[joystick]
joysticktype=$type
timed=true
[autoexec]
mount c "$drive"
c:
TESTM201.EXE
exit
CONF
dosbox -conf "$drive/dosbox.conf"
