#!/usr/bin/env bash
# Times rorazere-batch against ImageMagick's mogrify (and vipsthumbnail where it
# applies) on the same work, in one run, on a corpus it builds itself:
#   A  width 750, keep ratio, quality 90
#   B  A + a text watermark + a 3-pixel outside border
#   C  re-encode at quality 80
# Prints wall time, pictures per second, peak memory (largest resident set) and
# the ratio to mogrify. Usage: bench/compare_peers.sh [pictures] (default 16).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-16}

# The peers and GNU time are only needed here, not by the program.
need=()
for p in imagemagick-6.q16 libvips-tools time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
./scripts/build.sh >/dev/null
batch=$PWD/build/rorazere-batch
mogrify=/usr/bin/mogrify-im6.q16
convert=/usr/bin/convert-im6.q16
font=$(fc-match -f '%{file}' 'WenQuanYi Zen Hei')

work=${RORAZERE_BENCH_DIR:-/tmp/rorazere-bench}
corpus=$work/corpus
mkdir -p "$corpus"
# Photo-like 4000 x 3000 JPEGs: fractal plasma has the texture of a photo, so the
# encoder works as hard as on real pictures.
for i in $(seq -w 1 "$count"); do
  f=$corpus/photo$i.jpg
  [ -f "$f" ] || "$convert" -seed "$i" -size 4000x3000 plasma:fractal -blur 0x1 -quality 92 "$f"
done

cat > "$work/A.sz" <<'SZ'
bSize=1
zoomType=0
sizeType=0
zoomUnit=0
sizeValue=750
bZoomSameScale=1
bQuanlity=1
quanlity=90
qualityMode=0
SZ
{ cat "$work/A.sz"; printf '%s\n' 'bSYText=1' 'sy_text=版权所有 rorazere' 'sy_text_fontName=文泉驿正黑' \
    'sy_text_fontSize=26' 'sy_text_opacity=100' 'sy_text_w_direction=2' 'sy_text_w_value=16' \
    'sy_text_h_direction=2' 'sy_text_h_value=16' 'sy_text_htmlColor=#ffffff' 'sy_text_weight=400' \
    'sy_text_background_color=-1' 'bBorder=1' 'border_location=0' 'border_size=3' 'border_color=0' \
    'border_padding=0'; } > "$work/B.utf8"
iconv -f UTF-8 -t GBK "$work/B.utf8" > "$work/B.sz"
printf '%s\n' 'bQuanlity=1' 'quanlity=80' 'qualityMode=0' > "$work/C.sz"

# run <label> <command...>: wall seconds and peak resident MB into $wall / $peak.
run() {
  local out=$work/out; rm -rf "$out"; mkdir -p "$out"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/time.txt" "$@" > /dev/null 2> "$work/stderr.txt" || {
    echo "failed: $*" >&2; tail -5 "$work/stderr.txt" >&2; exit 1; }
  t1=$(date +%s.%N)
  wall=$(echo "$t1 - $t0" | bc -l)
  peak=$(( $(tail -1 "$work/time.txt") / 1024 ))
}

report() {  # label tool wall peak mogrify_pps
  local pps; pps=$(echo "$count / $3" | bc -l)
  local ratio="-"
  [ -n "${5:-}" ] && ratio=$(printf '%.2fx' "$(echo "$pps / $5" | bc -l)")
  printf '%-2s %-15s %8.2f s %8.2f pic/s %7d MB   %s\n' "$1" "$2" "$3" "$pps" "$4" "$ratio"
}

printf '%-2s %-15s %10s %14s %10s   %s\n' "" tool wall speed "peak mem" "vs mogrify"
for task in A B C; do
  case $task in
    A) margs=(-resize 750x -quality 90); vargs=(--size 750x) ;;
    B) margs=(-resize 750x -font "$font" -pointsize 35 -fill white -gravity southeast
              -annotate +16+16 '版权所有 rorazere' -bordercolor black -border 3 -quality 90); vargs=() ;;
    C) margs=(-quality 80); vargs=() ;;
  esac
  run "$mogrify" -path "$work/out" "${margs[@]}" "$corpus"/*.jpg
  mw=$wall; mp=$peak; mpps=$(echo "$count / $mw" | bc -l)
  report "$task" mogrify "$mw" "$mp"
  run "$batch" --quiet --settings "$work/$task.sz" --output "$work/out" "$corpus"
  report "$task" rorazere-batch "$wall" "$peak" "$mpps"
  if [ ${#vargs[@]} -gt 0 ]; then
    run vipsthumbnail "${vargs[@]}" -o "$work/out/%s.jpg[Q=90]" "$corpus"/*.jpg
    report "$task" vipsthumbnail "$wall" "$peak" "$mpps"
  fi
done
