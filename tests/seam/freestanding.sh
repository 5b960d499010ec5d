#!/bin/sh
# Compiles each source of one tester module as a freestanding program would be
# built: no exceptions, no run-time type information, and only the tester's
# folders and the seam to include from. Fails when a file of the module or of
# the seam includes a standard header other than <cstdint>, <cstring>,
# <array>, <algorithm> and <bit>, or when the object needs a symbol that
# neither the tester, the seam's implementation nor <cstring> provides (what
# <algorithm> brings in with it, getenv for one, is declared but not there).
#
# usage: freestanding.sh CXX NM MODULE_DIR TESTER_DIR SEAM_DIR ARCHIVE...
#   ARCHIVE: the platform's and the tester's libraries, whose definitions a
#   module may use.
set -eu
cxx=$1 nm=$2 module=$3 tester=$4 seam=$5
shift 5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# What the archives define, and the C library's part of <cstring>.
"$nm" --defined-only "$@" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' > "$tmp/allowed"
for f in memchr memcmp memcpy memmove memset strcat strchr strcmp strcpy strcspn strlen \
    strncat strncmp strncpy strpbrk strrchr strspn strstr; do
    echo "$f" >> "$tmp/allowed"
done
sort -u "$tmp/allowed" -o "$tmp/allowed"

status=0
for src in "$module"/*.cpp; do
    if ! "$cxx" -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -O2 -Wall -Wextra -Werror \
        -H -I"$tester" -I"$seam" -c "$src" -o "$tmp/module.o" 2> "$tmp/tree"; then
        sed -e '/^\./d' -e '/^Multiple include guards/,$d' "$tmp/tree" >&2
        echo "freestanding: $src does not compile against the seam" >&2
        status=1
        continue
    fi
    # -H prints each header opened, one dot per level of inclusion: a header
    # that one of ours includes must be ours or one of the five.
    awk -v src="$src" -v tester="$tester/" -v seam="$seam/" '
        function ours(p) { return index(p, tester) == 1 || index(p, seam) == 1 }
        /^\.+ / {
            depth = index($0, " ") - 1
            path = substr($0, depth + 2)
            parent = depth == 1 ? src : at[depth - 1]
            at[depth] = path
            name = path
            sub(/.*\//, "", name)
            if (ours(parent) && !ours(path) && name !~ /^(cstdint|cstring|array|algorithm|bit)$/) {
                print "freestanding: " parent " includes " path > "/dev/stderr"
                bad = 1
            }
        }
        END { exit bad }' "$tmp/tree" || status=1
    "$nm" --undefined-only "$tmp/module.o" | awk '{ print $NF }' | sort -u > "$tmp/needed"
    comm -23 "$tmp/needed" "$tmp/allowed" > "$tmp/missing"
    if [ -s "$tmp/missing" ]; then
        echo "freestanding: $src needs what neither the tester nor the seam provides:" >&2
        c++filt < "$tmp/missing" | sed 's/^/    /' >&2
        status=1
    fi
done
exit $status
