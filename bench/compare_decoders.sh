#!/bin/sh
# Times, side by side on the same 1024x768 pictures of 8 and 24 bits, one
# display by pcxshow (AfficheImagePCX on the emulated PC: decode, block writes
# into video memory, palette) against the PCX decoders of Pillow, SDL_image,
# netpbm (pcxtoppm) and ImageMagick (convert). Medians of RUNS runs.
#
#   bench/compare_decoders.sh [PCXSHOW] [RUNS]
#
# Pillow and SDL_image decode from memory inside one process; pcxtoppm and
# convert can only be timed as whole processes, start-up included, so their
# figures are upper bounds. A tool that is not installed is left out.
# Debian: python3-pil libsdl2-image-dev netpbm imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
pcxshow=${1:-$root/build/release/tools/pcxshow}
runs=${2:-30}
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pictures, written by Pillow: a third gradient, a third flat squares,
# a third noise.
$py - "$work" <<'PYEOF'
import random, sys
from PIL import Image
w, h = 1024, 768
random.seed(1)
rgb = bytearray(w * h * 3)
i = 0
for y in range(h):
    for x in range(w):
        for p in range(3):
            if x < w // 3:
                v = ((x * 4 + y + p * 50) // 5) & 255
            elif x < 2 * w // 3:
                v = 200 if ((x // 40 + y // 40) & 1) else 30
            else:
                v = random.getrandbits(8)
            rgb[i] = v
            i += 1
im = Image.frombytes("RGB", (w, h), bytes(rgb))
im.save(sys.argv[1] + "/image24.pcx")
im.quantize(256).save(sys.argv[1] + "/image8.pcx")
PYEOF

have_sdl_image=no
if pkg-config --exists SDL2_image 2>/dev/null && command -v cc >/dev/null; then
    cat > "$work/sdl_image.c" <<'CEOF'
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}
int main(int argc, char** argv) {
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc(n);
    if (fread(data, 1, n, f) != (size_t)n) return 1;
    fclose(f);
    int runs = atoi(argv[2]);
    double* t = malloc(sizeof(double) * runs);
    for (int i = 0; i < runs; i++) {
        double t0 = now_us();
        SDL_RWops* rw = SDL_RWFromConstMem(data, (int)n);
        SDL_Surface* s = IMG_LoadPCX_RW(rw);
        t[i] = now_us() - t0;
        SDL_RWclose(rw);
        if (!s) return 1;
        SDL_FreeSurface(s);
    }
    qsort(t, runs, sizeof(double), by_value);
    printf("%.1f\n", runs % 2 ? t[runs / 2] : (t[runs / 2 - 1] + t[runs / 2]) / 2);
    return 0;
}
CEOF
    if cc -O2 "$work/sdl_image.c" -o "$work/sdl_image" $(pkg-config --cflags --libs SDL2_image) 2>/dev/null; then
        have_sdl_image=yes
    fi
fi

for depth in 8 24; do
    file="$work/image$depth.pcx"
    echo "== 1024x768, $depth bits, $(wc -c < "$file") bytes, median of $runs runs (microseconds)"
    $py - "$file" "$runs" "$pcxshow" "$depth" "$have_sdl_image" "$work/sdl_image" <<'PYEOF'
import io, shutil, statistics, subprocess, sys, time
path, runs, pcxshow, depth, have_sdl, sdl = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
results = []

out = subprocess.run([pcxshow, path, "--mode", f"1024x768x{depth}", "--repeat", str(runs)],
                     capture_output=True, text=True, check=True).stdout.split()
ours = float(out[out.index("median_us") + 1])
results.append(("pcxshow (AfficheImagePCX, in process)", ours))

try:
    from PIL import Image
    data = open(path, "rb").read()
    t = []
    for _ in range(runs):
        t0 = time.perf_counter()
        Image.open(io.BytesIO(data)).load()
        t.append((time.perf_counter() - t0) * 1e6)
    results.append(("Pillow (in process)", statistics.median(t)))
except ImportError:
    pass

if have_sdl == "yes":
    r = subprocess.run([sdl, path, str(runs)], capture_output=True, text=True)
    if r.returncode == 0:
        results.append(("SDL_image (in process)", float(r.stdout)))

def process(name, argv):
    if shutil.which(argv[0]) is None:
        return
    t = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        t.append((time.perf_counter() - t0) * 1e6)
    results.append((name, statistics.median(t)))

process("netpbm pcxtoppm (whole process)", ["pcxtoppm", path])
process("ImageMagick convert (whole process)", ["convert-im6.q16", path, "rgb:/dev/null"])

fastest = min(v for n, v in results[1:]) if len(results) > 1 else None
for name, v in results:
    print(f"  {name:40s} {v:10.1f}")
if fastest:
    print(f"  fastest other / pcxshow: {fastest / ours:.2f}x")
PYEOF
done
