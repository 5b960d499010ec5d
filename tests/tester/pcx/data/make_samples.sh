#!/bin/sh
# Makes the sample pictures of the decoder comparison test: two small
# pictures (7x5, and 67x4 with runs longer than 63) written as 8-bit and
# 24-bit PCX by ImageMagick, GraphicsMagick, netpbm and Pillow, and beside
# each <name>.pcx the pixels that the same tool decodes from it, <name>.rgb
# (red, green, blue, rows top to bottom, nothing else).
#
# Debian: apt-get install imagemagick graphicsmagick netpbm python3-pil
set -eu
cd "$(dirname "$0")"
PY=/usr/bin/python3
IM=/usr/bin/convert-im6.q16
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The source pictures, as binary PPM.
$PY - "$tmp" <<'PYEOF'
import sys
out = sys.argv[1]
def ppm(name, w, h, px):
    with open(f"{out}/{name}.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        for y in range(h):
            for x in range(w):
                f.write(bytes(px(x, y)))
# Seven columns, five rows: a run, single pixels, colours with bytes >= C0h.
ppm("petite", 7, 5, lambda x, y: (200, 10, 250) if x < 3 else ((x * 37 + y * 53) % 256, (y * 71) % 256, 255 - x * 20))
# 67 columns: runs of 64 and more, which the writers split.
ppm("large", 67, 4, lambda x, y: (250, 250, 200) if x < 66 - y else (x * 3, y * 60, 128))
PYEOF

for src in petite large; do
    in="$tmp/$src.ppm"
    $IM "$in" -type Palette "im_${src}_8.pcx"
    $IM "$in" -type TrueColor "im_${src}_24.pcx"
    gm convert "$in" -type Palette "gm_${src}_8.pcx"
    gm convert "$in" -type TrueColor "gm_${src}_24.pcx"
    ppmtopcx -8bit "$in" > "nb_${src}_8.pcx" 2>/dev/null
    ppmtopcx -24bit "$in" > "nb_${src}_24.pcx" 2>/dev/null
    $PY -c "
from PIL import Image
im = Image.open('$in')
im.quantize(256).save('pil_${src}_8.pcx')
im.convert('RGB').save('pil_${src}_24.pcx')
"
done

for f in im_*.pcx; do $IM "$f" -depth 8 "rgb:${f%.pcx}.rgb"; done
for f in gm_*.pcx; do gm convert "$f" -depth 8 "rgb:${f%.pcx}.rgb"; done
for f in nb_*.pcx; do pcxtoppm "$f" 2>/dev/null | $PY -c "
import sys
d = sys.stdin.buffer.read()
# P6, width, height, maxval, one blank, then the pixels.
parts = d.split(maxsplit=4)
sys.stdout.buffer.write(parts[4])
" > "${f%.pcx}.rgb"; done
for f in pil_*.pcx; do $PY -c "
from PIL import Image
import sys
sys.stdout.buffer.write(Image.open('$f').convert('RGB').tobytes())
" > "${f%.pcx}.rgb"; done
