#!/usr/bin/env bash
# Builds the Debian package as a distribution would, from a clean copy of the
# source, and checks it: the build itself runs the tests (dh_auto_test), with
# warnings as errors; lintian --pedantic must find nothing beyond the
# package's own overrides, each of which gives its reason; the package,
# unpacked into a staging root, must hold every file, its launcher must run
# from / and find its picture, the desktop entry, the AppStream metadata and
# the manual page must pass Debian's validators, and every link of the
# installed docs must resolve inside the package.
#
#   packaging/check_package.sh OUT_DIR
#
# OUT_DIR/src holds the source copy and the built packages, OUT_DIR/root the
# unpacked package (the page's tests take their native launcher from there).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?usage: $0 OUT_DIR}"
out=$(cd "$1" && pwd)
id=io.github.testmanette.TestManette
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package: FAIL: $*" >&2
    exit 1
}

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)

echo "-- dpkg-buildpackage -us -uc -b (warnings as errors, the tests at dh_auto_test)"
# A copy of the files git knows (committed or not, less what it ignores), so
# that no build folder of the work tree goes in.
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    fail "$source_dir is no git work tree: the stage copies the files git knows"
rm -rf "$out/src" "$out/root"
tree=$out/src/testmanette-$version
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -C "$tree" -xf -
jobs=${TM_PACKAGE_JOBS:-$(nproc)}
(cd "$tree" && DEB_BUILD_OPTIONS="werror parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$out/build.log" 2>&1 || fail "dpkg-buildpackage failed, see $out/build.log: $(tail -40 "$out/build.log")"
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$out/build.log" || fail "the build ran no tests"
deb=$out/src/testmanette_${version}_$arch.deb
[[ -f $deb ]] || fail "dpkg-buildpackage made no $(basename "$deb")"
echo "$(basename "$deb")"

changes=$out/src/testmanette_${version}_$arch.changes
[[ -f $changes ]] || fail "dpkg-buildpackage made no $(basename "$changes")"

echo "-- lintian --pedantic"
# The whole upload (the package, its debug symbols, the build record). Every
# tag lintian can show counts, of every severity; the overridden ones are
# listed (O:) and each override must come under a comment that says why.
lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "$changes" \
    >"$out/lintian.txt" 2>&1 || true
sed 's/^/   /' "$out/lintian.txt"
if grep -E '^[EWIPX]: ' "$out/lintian.txt"; then
    fail "lintian finds the tags above"
fi
overrides=$source_dir/debian/testmanette.lintian-overrides
awk '/^[^#[:space:]]/ && prev !~ /^#/ { print FILENAME ":" NR ": " $0; bad = 1 } { prev = $0 }
     END { exit bad }' "$overrides" || fail "an override above has no reason"
grep -qE '^O: ' "$out/lintian.txt" || fail "lintian used none of the overrides"

echo "-- the package's metadata and files"
[[ $(dpkg-deb -f "$deb" Package) == testmanette ]] || fail "the package is not named testmanette"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng; do
    [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
# The long description: a space before every line, none over 80 characters.
dpkg-deb -f "$deb" Description | awk 'NR > 1 && (length($0) > 80 || $0 !~ /^ [^ ]/) { print; bad = 1 }
    END { exit bad }' || fail "the description has the lines above"
dpkg-deb -I "$deb" | grep -q 'triggers' && fail "the package has a trigger: $(dpkg-deb -I "$deb")"
root=$out/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
files=(
    bin/testmanette
    lib/testmanette/testmanette-window.so
    share/testmanette/Manette.pcx
    share/testmanette/dos/TESTMAN.EXE
    share/testmanette/dos/TESTM201.EXE
    share/testmanette/dos/PCXSHOW.EXE
    share/testmanette/dos/MANETTE.PCX
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/man/man1/testmanette.1.gz
    share/doc/testmanette/copyright
    share/doc/testmanette/changelog.gz
    share/doc/testmanette/guide.md
    share/doc/testmanette/window.md
    share/doc/testmanette/video-adapters.md
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    files+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
for f in "${files[@]}"; do
    [[ -f $usr/$f ]] || fail "the package holds no /usr/$f"
done
cmp -s "$usr/share/testmanette/Manette.pcx" "$source_dir/assets/Manette.pcx" ||
    fail "the installed picture is not assets/Manette.pcx"
for size in "${sizes[@]}"; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
    # The PNG header: signature, then the IHDR chunk with width and height.
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    [[ $(od -An -tx1 -N24 "$icon" | tr -d ' \n') == "$want" ]] || fail "the $size icon is no ${size}x$size PNG"
done
for f in bin/testmanette lib/testmanette/testmanette-window.so; do
    for path in "$source_dir" "$out"; do
        grep -qF "$path" "$usr/$f" && fail "the installed $f holds the path $path"
    done
done

echo "-- the installed launcher, from /"
launcher=$usr/bin/testmanette
[[ $("$launcher" --version) == "testmanette ${version%%-*}" ]] || fail "--version: $("$launcher" --version)"
(cd / && "$launcher" --help) >"$work/help.txt" || fail "--help: exit code $?"
grep -q -- '--headless' "$work/help.txt" || fail "--help does not list --headless"
# The picture is not beside the installed launcher: it must be found in
# ../share/testmanette, whatever the current folder.
printf '10 key enter\n20 shot live.png\n30 key esc\n' >"$work/run.script"
(cd / && "$launcher" --headless --script "$work/run.script") >"$work/run.out" 2>&1 ||
    fail "the installed launcher did not run to Esc (exit code $?): $(cat "$work/run.out")"
[[ -s $work/live.png ]] || fail "the installed launcher took no picture"
# Without a display the window front end, once loaded, says it has none to open a window on.
status=0
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$launcher") >"$work/window.out" 2>&1 || status=$?
if [[ $status != 69 ]] || ! grep -q "no display" "$work/window.out"; then
    fail "the installed launcher did not open its window front end (exit code $status): $(cat "$work/window.out")"
fi

echo "-- desktop-file-validate"
desktop=$usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $id.desktop"
[[ $(grep '^Exec=' "$desktop") == "Exec=testmanette" ]] || fail "the desktop entry does not start testmanette"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"

echo "-- appstreamcli validate --no-net"
metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $id.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ $newest == "${version%%-*}" ]] || fail "the newest release in the metadata is '$newest', not $version"

echo "-- mandoc -T lint"
manual=$usr/share/man/man1/testmanette.1.gz
mandoc -T lint -W warning "$manual" || fail "mandoc finds faults in the manual page"
page=$(gzip -dc "$manual")
[[ $page == *"\"TestManette ${version%%-*}\""* ]] || fail "the manual page is not of version $version"
# Every option of --help is in the manual page (hyphens escaped as roff writes them).
for option in $(grep -oE '^  --[a-z-]+' "$work/help.txt"); do
    [[ $page == *"${option//-/\\-}"* ]] || fail "the manual page does not describe $option"
done
# What the manual page sends the reader to is in the package.
for f in $(printf '%s\n' "$page" | sed -n '/^\.SH SEE ALSO/,/^\.SH/p' | grep -oE '/usr/share/doc/testmanette/[^ ,]+'); do
    [[ -f $root$f ]] || fail "the manual page names $f, which the package does not hold"
done

echo "-- the links of the installed docs"
# Markdown links and pictures, [text](target) and ![text](target): a target
# of our own must be a file of the package, and a #fragment a heading of it.
anchor() {
    # A heading's anchor as Markdown viewers make it: lower case, spaces to
    # hyphens, punctuation dropped.
    sed -n 's/^#\{1,6\} \(.*\)/\1/p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^[:alnum:] _-]//g; s/ /-/g'
}
docs=$usr/share/doc/testmanette
checked=0
for md in "$docs"/*.md; do
    while IFS= read -r target; do
        case $target in
            http://* | https://* | mailto:*) continue ;;
        esac
        file=${target%%#*}
        fragment=
        [[ $target == *#* ]] && fragment=${target#*#}
        if [[ -n $file ]]; then
            dest=$(realpath -m "$(dirname "$md")/$file")
        else
            dest=$md
        fi
        [[ $dest == "$root"/* && -f $dest ]] ||
            fail "$(basename "$md") links to $target, which is not in the package"
        if [[ -n $fragment ]]; then
            anchor "$dest" | grep -qxF "$fragment" ||
                fail "$(basename "$md") links to $target: $(basename "$dest") has no such heading"
        fi
        checked=$((checked + 1))
    done < <(grep -oE '\]\([^)[:space:]]+\)' "$md" | sed 's/^](//; s/)$//')
done
((checked > 0)) || fail "the installed docs have no links: the check looked at nothing"
echo "$checked links resolve"
echo "package: passed"
