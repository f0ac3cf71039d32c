#!/usr/bin/env bash
# What hostile pictures cost rorazere-batch: each file is built here, small on
# disk, and processed on its own; the script prints the exit status, the wall
# time, the peak memory (largest resident set) and the program's last line.
#   progressive.jpg  a 64 x 64 progressive JPEG whose header claims 65000 x 65000
#   text-bomb.png    an 8 x 8 PNG with a zTXt chunk that unpacks to 1 GiB
#   huge.png         an 8 x 8 PNG whose header claims 100000 x 100000
#   pages.tif        a TIFF of 2000 small pages
#   exif-blocks.jpg  a JPEG with 1000 EXIF blocks of 64 KB (64 MB)
#   mp130.jpg        a real 13000 x 10000 JPEG: its pixels just fit the memory limit
#   mp192.jpg        a real 16000 x 12000 JPEG: its pixels go to the disk cache
# The last two are re-encoded (quality 80): a run must stay below 1.2 GB resident.
# Usage: bench/hostile_files.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for p in time libjpeg-turbo-progs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
./scripts/build.sh >/dev/null
batch=$PWD/build/rorazere-batch
convert=/usr/bin/convert-im6.q16

work=${RORAZERE_BENCH_DIR:-/tmp/rorazere-hostile}
mkdir -p "$work/files"
cd "$work"

"$convert" -size 64x64 xc:red -interlace JPEG files/base-progressive.jpg
"$convert" -size 8x8 xc:red files/base.png
"$convert" -size 32x32 xc:blue files/base.jpg
[ -f files/pages.tif ] || "$convert" -size 8x8 xc:red -duplicate 1999 files/pages.tif

python3 - <<'PY'
import struct, zlib

def claim_jpeg(src, dst, width, height):
    b = bytearray(open(src, 'rb').read())
    i = 2
    while i + 9 < len(b):
        marker, length = b[i + 1], struct.unpack('>H', b[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC2):
            b[i + 5:i + 9] = struct.pack('>HH', height, width)
            break
        i += 2 + length
    open(dst, 'wb').write(b)

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

claim_jpeg('files/base-progressive.jpg', 'files/progressive.jpg', 65000, 65000)

png = open('files/base.png', 'rb').read()
packer = zlib.compressobj(9)
zeros = bytes(1 << 20)
packed = b''.join(packer.compress(zeros) for _ in range(1024)) + packer.flush()
bomb = chunk(b'zTXt', b'Comment\0\0' + packed)
open('files/text-bomb.png', 'wb').write(png[:-12] + bomb + png[-12:])

huge = bytearray(png)
huge[16:24] = struct.pack('>II', 100000, 100000)
open('files/huge.png', 'wb').write(huge)

jpeg = open('files/base.jpg', 'rb').read()
payload = b'Exif\0\0II*\0\x08\0\0\0\0\0'
payload += b'a' * (65533 - len(payload))
block = b'\xFF\xE1' + struct.pack('>H', len(payload) + 2) + payload
open('files/exif-blocks.jpg', 'wb').write(jpeg[:2] + block * 1000 + jpeg[2:])
PY

# Large real pictures: noise rows (the hardest for the encoder), 4:2:0.
big() {
  [ -f "files/$1" ] || python3 - "$2" "$3" <<'PY' | cjpeg -quality 92 -sample 2x2 > "files/$1"
import random, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))
rng = random.Random(w)
row = bytes(rng.randrange(256) for _ in range(w * 3 + 4096))
for y in range(h):
    o = (y * 37) % 4096
    out.write(row[o:o + w * 3])
PY
}
big mp130.jpg 13000 10000
big mp192.jpg 16000 12000

printf '%s\r\n' 'bQuanlity=1' 'quanlity=80' 'qualityMode=0' > settings.sz

printf '%-16s %8s %6s %8s %9s  %s\n' file size exit seconds 'peak MB' 'last line'
for f in progressive.jpg text-bomb.png huge.png pages.tif exif-blocks.jpg mp130.jpg mp192.jpg; do
  rm -rf out && mkdir out
  set +e
  /usr/bin/time -f '%e %M' -o time.txt "$batch" --settings settings.sz --output out "files/$f" \
    > log.txt 2>&1
  status=$?
  set -e
  read -r seconds kb < <(tail -n 1 time.txt)
  size=$(du -h "files/$f" | cut -f1)
  printf '%-16s %8s %6s %8s %9s  %s\n' "$f" "$size" "$status" "$seconds" "$((kb / 1024))" \
    "$(tail -n 1 log.txt)"
done
