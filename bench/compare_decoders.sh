#!/bin/sh
# Times the tester's PCX reader (tools/pcxshow) against the PCX decoders of
# Pillow, SDL_image, netpbm (pcxtoppm) and ImageMagick (convert), on
# photographic and flat pictures of 640x480, 1024x768 and 1600x1200 pixels,
# 8 and 24 bits, each written by two writers: Pillow, and netpbm's ppmtopcx
# (whose 8-bit palette follows the order the colours come in, so its indices,
# and which of them need a run of one, differ from Pillow's).
#
#   bench/compare_decoders.sh [PCXSHOW] [ROUNDS] [CALLS] [OTHER_PCXSHOW]
#
# OTHER_PCXSHOW, another build of pcxshow (an earlier decoder, say), is timed
# in the same rounds, from memory, as one more row.
# The tools take turns: round r runs every tool once, in the same order, so
# that whatever else loads the machine meets them all alike. In a round an
# in-process decoder decodes the file CALLS times (after one untimed call),
# each call timed on its own; a whole-process tool runs once. Each row gives
# the minimum, median and maximum of one call (or run), in microseconds, over
# all rounds, and its median over pcxshow's from memory in the same run
# ("ratio"); the minima's ratio beside it, what the load of the machine
# touches least.
#
# pcxshow --time opens the file once (the emulated DOS reads it whole at the
# open) and times each AfficheImagePCXOuverte taking the picture from there,
# the decode from memory as Pillow and SDL_image are timed from bytes in
# memory ("memory"); separately the whole AfficheImagePCX, its open, read and
# close of the file included ("file"). Either draws into the emulated video
# memory and sets the palette. pcxshow also times, in each round, a memory
# copy of as many bytes as the picture's pixels, the least a decoder that
# hands them out can cost. The largest mode is 1280x1024: a 1600x1200
# picture is decoded whole, its lines written as far as the screen goes.
# pcxtoppm and convert can only be timed as whole processes, start-up and
# output included; pcxshow is timed so too, for the same footing.
# A tool that is not installed is left out with a line saying so.
# Debian: python3-pil libsdl2-image-dev netpbm imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
pcxshow=${1:-$root/build/release/tools/pcxshow}
rounds=${2:-10}
calls=${3:-5}
other=${4:-}
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

have_sdl_image=no
if pkg-config --exists SDL2_image 2>/dev/null && command -v cc >/dev/null; then
    cat > "$work/sdl_image.c" <<'CEOF'
/* sdl_image FILE CALLS: one untimed decode from memory, then CALLS timed
   ones; prints the time of each in microseconds. */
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
static int decode(const unsigned char* data, long n) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, (int)n);
    SDL_Surface* s = IMG_LoadPCX_RW(rw);
    SDL_RWclose(rw);
    if (!s) return 0;
    SDL_FreeSurface(s);
    return 1;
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
    int calls = atoi(argv[2]);
    if (!decode(data, n)) return 1;
    for (int i = 0; i < calls; i++) {
        double t0 = now_us();
        int ok = decode(data, n);
        double t = now_us() - t0;
        if (!ok) return 1;
        printf("%.1f\n", t);
    }
    return 0;
}
CEOF
    # shellcheck disable=SC2046  # the flags are words of their own
    if cc -O2 "$work/sdl_image.c" -o "$work/sdl_image" $(pkg-config --cflags --libs SDL2_image) 2>/dev/null; then
        have_sdl_image=yes
    fi
fi

exec $py - "$work" "$pcxshow" "$rounds" "$calls" "$have_sdl_image" "$other" <<'PYEOF'
import io, os, random, shutil, statistics, subprocess, sys, time

work, pcxshow, rounds, calls, have_sdl = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5] == "yes"
other = sys.argv[6]
convert = "/usr/bin/convert-im6.q16"
try:
    from PIL import Image, ImageChops
except ImportError:
    Image = None

# --- The pictures -----------------------------------------------------------
# Photographic: smooth light with fine grain (most runs short, many pixels
# alone); flat: a few colours in large areas and a thin diagonal (long runs).
# Each plane of a 24-bit picture has its own light; an 8-bit picture is grey,
# index = level. The same pictures as bench_pcx's.

def photo_plane(w, h, p, rng):
    def tri(v):
        return v if v < 256 else 511 - v
    # light (3x + c) mod 512 with c = 2y + 40p: the rows are slices of three
    # patterns, one per c mod 3.
    pats = [bytes(tri((3 * x + r) % 512) for x in range(w + 171)) for r in range(3)]
    light = bytearray()
    for y in range(h):
        c = (2 * y + 40 * p) % 512
        light += pats[c % 3][c // 3:c // 3 + w]
    grain = rng.randbytes(w * h).translate(bytes(b >> 5 for b in range(256)))  # 0..7
    # clamp(light + grain - 3, 0, 255)
    return ImageChops.add(Image.frombytes("L", (w, h), bytes(light)),
                          Image.frombytes("L", (w, h), grain), 1.0, -3)

def flat_plane(w, h, p):
    bases = [bytes(((x // 96 + k) % 5) * 50 for x in range(w)) for k in range(5)]
    out = bytearray()
    for y in range(h):
        row = bytearray(bases[((y // 72) * 3 + p) % 5])
        for x in range((-y) % 200, w, 200):
            row[x] = 255
        out += row
    return Image.frombytes("L", (w, h), bytes(out))

def write_ppm(path, im):
    magic = b"P5" if im.mode == "L" else b"P6"
    with open(path, "wb") as f:
        f.write(b"%s\n%d %d\n255\n" % (magic, im.width, im.height) + im.tobytes())

if Image is None:
    print("Pillow is not installed (python3-pil): it writes the pictures, nothing to time")
    sys.exit(1)
if not shutil.which("ppmtopcx"):
    print("netpbm is not installed: its ppmtopcx writes the second set of pictures; left out")

sizes = [(640, 480), (1024, 768), (1600, 1200)]
cases = []  # (name, path, width, height, bits)
for kind in ("photo", "flat"):
    for (w, h) in sizes:
        for bits in (8, 24):
            rng = random.Random(2024)
            planes = [photo_plane(w, h, p, rng) if kind == "photo" else flat_plane(w, h, p)
                      for p in range(1 if bits == 8 else 3)]
            im = planes[0] if bits == 8 else Image.merge("RGB", planes)
            base = f"{kind}_{w}x{h}x{bits}"
            path = f"{work}/{base}_pillow.pcx"
            im.save(path, "PCX")
            cases.append((f"{kind} {w}x{h} {bits} bits, Pillow", path, w, h, bits))
            if shutil.which("ppmtopcx"):
                src = f"{work}/{base}.pnm"
                write_ppm(src, im)
                path = f"{work}/{base}_netpbm.pcx"
                with open(path, "wb") as out:
                    subprocess.run(["ppmtopcx", "-8bit" if bits == 8 else "-24bit", src],
                                   stdout=out, stderr=subprocess.DEVNULL, check=True)
                os.remove(src)
                cases.append((f"{kind} {w}x{h} {bits} bits, netpbm", path, w, h, bits))

# --- The tools --------------------------------------------------------------

def mode_of(w, h, bits):
    return f"{min(w, 1280)}x{min(h, 1024)}x{bits}"

def times_of(program, path, w, h, bits):
    out = subprocess.run([program, path, "--mode", mode_of(w, h, bits), "--time", str(calls)],
                         capture_output=True, text=True, check=True).stdout
    return {l.split()[0]: [float(v) for v in l.split()[1:]] for l in out.splitlines() if l.strip()}

def pcxshow_time(path, w, h, bits):
    lines = times_of(pcxshow, path, w, h, bits)
    return {"pcxshow, memory": lines["memory_us"], "pcxshow, file": lines["file_us"],
            "memory copy of the output": lines["copy_us"]}

def other_time(path, w, h, bits):
    return {"other pcxshow, memory": times_of(other, path, w, h, bits)["memory_us"]}

def pillow(path, w, h, bits):
    data = open(path, "rb").read()
    Image.open(io.BytesIO(data)).load()
    t = []
    for _ in range(calls):
        t0 = time.perf_counter()
        Image.open(io.BytesIO(data)).load()
        t.append((time.perf_counter() - t0) * 1e6)
    return {"Pillow": t}

def sdl_image(path, w, h, bits):
    out = subprocess.run([f"{work}/sdl_image", path, str(calls)], capture_output=True, text=True,
                         check=True).stdout
    return {"SDL_image": [float(v) for v in out.split()]}

def process(name, argv):
    def run(path, w, h, bits):
        args = [a.replace("FILE", path).replace("MODE", mode_of(w, h, bits)) for a in argv]
        t0 = time.perf_counter()
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return {name: [(time.perf_counter() - t0) * 1e6]}
    return run

tools = [("pcxshow", pcxshow_time)]
if other:
    tools.append(("other pcxshow", other_time))
tools.append(("Pillow", pillow))
if have_sdl:
    tools.append(("SDL_image", sdl_image))
else:
    print("SDL_image is not there (libsdl2-image-dev and a C compiler): left out")
if shutil.which("pcxtoppm"):
    tools.append(("pcxtoppm", process("netpbm pcxtoppm, process", ["pcxtoppm", "FILE"])))
else:
    print("netpbm's pcxtoppm is not installed: left out")
if os.access(convert, os.X_OK):
    tools.append(("convert", process("ImageMagick convert, process", [convert, "FILE", "rgb:/dev/null"])))
else:
    print(f"ImageMagick ({convert}) is not installed: left out")
tools.append(("pcxshow process", process("pcxshow, process", [pcxshow, "FILE", "--mode", "MODE"])))

print(f"{rounds} rounds, each tool in turn; in-process decoders {calls} timed calls a round "
      "after one untimed; times of one call (or run) in microseconds; ratio = median / "
      "pcxshow's from memory; of min = minimum / pcxshow's from memory")
for (name, path, w, h, bits) in cases:
    samples = {}
    for r in range(rounds):
        for (_, tool) in tools:
            for row, t in tool(path, w, h, bits).items():
                samples.setdefault(row, []).extend(t)
    ours = statistics.median(samples["pcxshow, memory"])
    ours_min = min(samples["pcxshow, memory"])
    print(f"== {name}, {os.path.getsize(path)} bytes")
    print(f"  {'':30s} {'min':>9s} {'median':>9s} {'max':>9s} {'ratio':>7s} {'of min':>7s}")
    for row, t in samples.items():
        m = statistics.median(t)
        print(f"  {row:30s} {min(t):9.1f} {m:9.1f} {max(t):9.1f} {m / ours:7.2f} "
              f"{min(t) / ours_min:7.2f}")
    sys.stdout.flush()
PYEOF
