#!/usr/bin/env bash
# Times the format conversion and PNG tools of rorazere-batch against
# ImageMagick's mogrify (and mogrify followed by pngquant for palette PNGs) on
# the same work, in one run, on a corpus it builds itself:
#   J2P  photo-like 12-megapixel JPEGs to PNG      vs  mogrify -format png
#   P2J  RGBA 2000 x 1500 PNGs to JPG              vs  mogrify -format jpg
#   PNG8 the RGBA PNGs to width 800, PNG-8 256 colours
#                                                  vs  mogrify -resize 800x, then pngquant 256
# Prints wall time, pictures per second, peak memory (largest resident set of
# any one process) and the speed ratio to the peer; for PNG8 also the mean PSNR
# of both palette results against the truecolour resize.
#
# pngquant is installed here only (apt), for this comparison; the program does
# not use it. Usage: bench/compare_tools.sh [pictures] (default 40).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-40}

need=()
for p in imagemagick-6.q16 pngquant time bc; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
./scripts/build.sh >/dev/null
batch=$PWD/build/rorazere-batch
mogrify=/usr/bin/mogrify-im6.q16
convert=/usr/bin/convert-im6.q16
compare=/usr/bin/compare-im6.q16

work=${RORAZERE_BENCH_DIR:-/tmp/rorazere-tools-bench}
jpegs=$work/jpegs
pngs=$work/pngs
mkdir -p "$jpegs" "$pngs"
# Fractal plasma has the texture of a photo, so encoders work as hard as on real
# pictures; the PNGs get a soft alpha gradient so transparency is real. One
# plasma of each size is made (slow), and every picture is a rolled, recoloured
# copy of it, so no two files are alike.
[ -f "$work/plasma-12mp.png" ] ||
  "$convert" -seed 1 -size 4000x3000 plasma:fractal -blur 0x1 "$work/plasma-12mp.png"
[ -f "$work/plasma-3mp.png" ] ||
  "$convert" -seed 2 -size 2000x1500 plasma:fractal -blur 0x2 "$work/plasma-3mp.png"
for i in $(seq -w 1 "$count"); do
  n=$((10#$i))
  j=$jpegs/photo$i.jpg
  [ -f "$j" ] || "$convert" "$work/plasma-12mp.png" -roll +$((n * 397))+$((n * 211)) \
    -modulate 100,$((80 + n % 40)),$((70 + n * 7 % 60)) -quality 92 "$j"
  p=$pngs/art$i.png
  [ -f "$p" ] || "$convert" "$work/plasma-3mp.png" -roll +$((n * 173))+$((n * 89)) \
    -modulate 100,$((80 + n % 40)),$((70 + n * 7 % 60)) \
    \( -size 2000x1500 gradient:white-gray40 \) -alpha off -compose CopyOpacity -composite \
    -define png:color-type=6 "$p"
done

# run <command...>: wall seconds, CPU seconds (user + system, the steadier
# figure on a busy machine) and peak resident MB into $wall / $cpu / $peak.
run() {
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f '%M %U %S' -o "$work/time.txt" "$@" > /dev/null 2> "$work/stderr.txt" || {
    echo "failed: $*" >&2; tail -5 "$work/stderr.txt" >&2; exit 1; }
  t1=$(date +%s.%N)
  wall=$(echo "$t1 - $t0" | bc -l)
  read -r peak user sys < <(tail -1 "$work/time.txt")
  peak=$(( peak / 1024 ))
  cpu=$(echo "$user + $sys" | bc -l)
}

report() {  # task tool wall peak peer_pps; the CPU seconds come from $cpu
  local pps; pps=$(echo "$count / $3" | bc -l)
  local ratio="-"
  [ -n "${5:-}" ] && ratio=$(printf '%.2fx' "$(echo "$pps / $5" | bc -l)")
  printf '%-5s %-22s %8.2f s %8.2f s %8.2f pic/s %7d MB   %s\n' "$1" "$2" "$3" "$cpu" "$pps" "$4" "$ratio"
}

fresh() { rm -rf "$1"; mkdir -p "$1"; }

printf '%-5s %-22s %10s %10s %14s %10s   %s\n' "" tool wall CPU speed "peak mem" "vs peer"

out=$work/out
fresh "$out"; run "$mogrify" -path "$out" -format png "$jpegs"/*.jpg
pw=$wall; pps=$(echo "$count / $pw" | bc -l); report J2P "mogrify -format png" "$pw" "$peak"
fresh "$out"; run "$batch" convert --quiet --set convert_format=PNG --output "$out" "$jpegs"
report J2P "rorazere-batch convert" "$wall" "$peak" "$pps"

fresh "$out"; run "$mogrify" -path "$out" -format jpg "$pngs"/*.png
pw=$wall; pps=$(echo "$count / $pw" | bc -l); report P2J "mogrify -format jpg" "$pw" "$peak"
fresh "$out"; run "$batch" convert --quiet --output "$out" "$pngs"
report P2J "rorazere-batch convert" "$wall" "$peak" "$pps"

# The peer pair: truecolour resize, then palette; the pair's wall time is the sum.
truecolour=$work/truecolour
fresh "$truecolour"; run "$mogrify" -path "$truecolour" -resize 800x "$pngs"/*.png
mw=$wall; mp=$peak; mc=$cpu
quant=$work/pngquant
fresh "$quant"; cp "$truecolour"/*.png "$quant"/
run pngquant --force --ext .png 256 "$quant"/*.png
pw=$(echo "$mw + $wall" | bc -l); pp=$(( mp > peak ? mp : peak )); cpu=$(echo "$mc + $cpu" | bc -l)
pps=$(echo "$count / $pw" | bc -l); report PNG8 "mogrify + pngquant" "$pw" "$pp"
fresh "$out"
run "$batch" png --quiet --set png_zoom_status=1 --set png_zoom_value=800 --output "$out" "$pngs"
report PNG8 "rorazere-batch png" "$wall" "$peak" "$pps"

# Quality of the palettes: PSNR of each 256-colour result against the truecolour
# resize of the same picture, averaged (dB; higher is closer).
psnr() {  # folder
  local sum=0 n=0 v
  for t in "$truecolour"/*.png; do
    v=$("$compare" -metric PSNR "$t" "$1/$(basename "$t")" null: 2>&1 || true)
    sum=$(echo "$sum + $v" | bc -l); n=$((n + 1))
  done
  printf '%.2f' "$(echo "$sum / $n" | bc -l)"
}
echo "PNG8 PSNR vs truecolour resize: pngquant $(psnr "$quant") dB, rorazere-batch png $(psnr "$out") dB"
