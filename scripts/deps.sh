#!/usr/bin/env bash
# Makes sure the Debian packages a command needs are installed.
# Usage: scripts/deps.sh run|web|dos|test
# As root it installs what is missing with apt-get; otherwise it stops and
# prints the exact apt-get line to run.
set -euo pipefail

# What building and running the program needs: no more.
build_packages=(cmake g++ make libpng-dev libsdl2-dev)
# The page: emscripten builds it (and brings the Python that serves it); it needs no library
# of the native build.
web_packages=(cmake make emscripten)
# The DOS program (scripts/dos.sh): GCC with the 32-bit headers, and DOSBox to run it.
dos_packages=(cmake make g++-multilib dosbox)
# The page's tests drive headless Chromium with Debian's selenium.
# The DOS program is built with g++-multilib's 32-bit headers and run on DOSBox
# under Xvfb, its pictures read with Pillow.
# The window tests run under Xvfb, which needs the keyboard compiler and maps
# to take xdotool's keys, and under evilwm, a window manager that frames the
# window, for its size limit. The package stage builds the Debian package
# (dpkg-buildpackage, debhelper; fakeroot when not root), checks it with
# lintian and validates the desktop entry, the AppStream metadata and the
# manual page.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
               xvfb xauth x11-xkb-utils xkb-data xdotool imagemagick x11-utils evilwm
               desktop-file-utils appstream mandoc
               python3-pil "${dos_packages[@]}"
               build-essential dpkg-dev debhelper fakeroot lintian
               chromium chromium-driver python3-selenium "${web_packages[@]}")

case "${1:-}" in
    run) wanted=("${build_packages[@]}") ;;
    web) wanted=("${web_packages[@]}") ;;
    dos) wanted=("${dos_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|web|dos|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
else
    echo "Missing Debian packages. Run this, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
