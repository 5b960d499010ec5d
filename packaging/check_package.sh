#!/usr/bin/env bash
# Checks the package of a built tree: installs it into a staging folder,
# checks the installed layout, runs the installed launcher (it must find its
# picture in the data folder and carry no path of the build machine),
# validates the desktop entry, the AppStream metadata and the manual page
# with Debian's validators, then builds the .deb with CPack and checks with
# dpkg-deb that it holds the same files.
#
#   packaging/check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
id=io.github.testmanette.TestManette
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() {
    echo "package: FAIL: $*" >&2
    exit 1
}

echo "-- cmake --install into a staging folder"
cmake --install "$build" --prefix "$stage/usr" >/dev/null
usr=$stage/usr
files=(
    bin/testmanette
    share/testmanette/Manette.pcx
    share/applications/$id.desktop
    share/icons/hicolor/256x256/apps/$id.png
    share/metainfo/$id.metainfo.xml
    share/man/man1/testmanette.1.gz
    share/doc/testmanette/LICENSE
    share/doc/testmanette/README.md
)
# With the window host, its front end is a module the launcher opens from ../lib/testmanette.
window_module=lib/testmanette/testmanette-window.so
[[ -f $build/testmanette-window.so ]] && files+=("$window_module")
for f in "${files[@]}"; do
    [[ -f $usr/$f ]] || fail "cmake --install put no $f"
done
[[ -x $usr/bin/testmanette ]] || fail "bin/testmanette is not executable"
cmp -s "$usr/share/testmanette/Manette.pcx" "$source_dir/assets/Manette.pcx" ||
    fail "the installed picture is not assets/Manette.pcx"

echo "-- the installed launcher"
version=$("$usr/bin/testmanette" --version) || fail "--version: exit code $?"
version=${version#testmanette }
# The picture is not beside the installed launcher: it must be found in
# ../share/testmanette, whatever the current folder.
printf '10 key enter\n20 shot live.png\n30 key esc\n' >"$stage/run.script"
(cd / && "$usr/bin/testmanette" --headless --script "$stage/run.script") >"$stage/run.out" 2>&1 ||
    fail "the installed launcher did not run to Esc (exit code $?): $(cat "$stage/run.out")"
[[ -s $stage/live.png ]] || fail "the installed launcher took no picture"
for path in "$source_dir" "$build"; do
    for f in bin/testmanette $window_module; do
        if [[ -f $usr/$f ]] && grep -qF "$path" "$usr/$f"; then
            fail "the installed $f holds the path $path"
        fi
    done
done
if [[ -f $usr/$window_module ]]; then
    # Without a display the window front end, once loaded, says it has none to open a window on.
    status=0
    (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$usr/bin/testmanette") \
        >"$stage/window.out" 2>&1 || status=$?
    if [[ $status != 69 ]] || ! grep -q "no display" "$stage/window.out"; then
        fail "the installed launcher did not open its window front end (exit code $status): $(cat "$stage/window.out")"
    fi
fi

echo "-- the icon"
# The PNG header: signature, then the IHDR chunk with width and height.
header=$(od -An -tx1 -N24 "$usr/share/icons/hicolor/256x256/apps/$id.png" | tr -d ' \n')
[[ $header == 89504e470d0a1a0a0000000d494844520000010000000100 ]] ||
    fail "the icon is no 256x256 PNG (header $header)"

echo "-- desktop-file-validate"
desktop=$usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $id.desktop"
exec_line=$(grep '^Exec=' "$desktop")
[[ $exec_line == "Exec=testmanette" ]] || fail "the desktop entry starts '$exec_line'"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"

echo "-- appstreamcli validate --no-net"
metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest release in the metadata is '$newest', not $version"

echo "-- mandoc -T lint"
manual=$usr/share/man/man1/testmanette.1.gz
mandoc -T lint -W warning "$manual" || fail "mandoc finds faults in the manual page"
page=$(gzip -dc "$manual")
[[ $page == *"\"TestManette $version\""* ]] || fail "the manual page is not of version $version"
# Every option of --help is in the manual page (hyphens escaped as roff writes them).
for option in $("$usr/bin/testmanette" --help | grep -oE '^  --[a-z-]+'); do
    [[ $page == *"${option//-/\\-}"* ]] || fail "the manual page does not describe $option"
done

echo "-- cpack -G DEB"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$stage/deb" >"$stage/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$stage/cpack.log")"
deb=$(ls "$stage"/deb/testmanette_*.deb)
[[ -f $deb ]] || fail "cpack made no .deb"
echo "$(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == testmanette ]] || fail "the package is not named testmanette"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng; do
    [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -c "$deb" | tee "$stage/contents" | sed 's/^/   /'
for f in "${files[@]}"; do
    grep -qE " \./usr/$f\$" "$stage/contents" || fail "the .deb holds no /usr/$f"
done
mkdir "$stage/unpacked"
dpkg-deb -x "$deb" "$stage/unpacked"
for f in "${files[@]}"; do
    [[ $f == bin/testmanette || $f == "$window_module" ]] && continue  # stripped in the package
    cmp -s "$stage/unpacked/usr/$f" "$usr/$f" || fail "/usr/$f in the .deb differs from the install"
done
echo "package: passed"
