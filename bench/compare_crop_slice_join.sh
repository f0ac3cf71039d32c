#!/usr/bin/env bash
# Times rorazere-batch crop, slice and join against ImageMagick doing the same
# work, on photo-like 4000 x 3000 JPEGs it makes itself, and measures the peak
# memory of two joins near the JPEG size limit:
#   crop   40 pictures cut to a centred 3000 x 2000
#          vs  mogrify -gravity center -crop 3000x2000+0+0 +repage
#   slice  20 pictures cut into 4 x 4 JPEG pieces (page included)
#          vs  convert in.jpg -crop 4x4@ +repage out-%02d.jpg, per picture
#   join   10 folders of 10 pictures stacked at width 1000
#          vs  convert ... -resize 1000x -append, per folder
#   memory joins of about 50000 x 1000 and 65500 x 1500 pixels (JPG)
# Prints wall time, pictures per second, peak resident memory and the ratio to
# the peer. Usage: bench/compare_crop_slice_join.sh [crop] [slice] [join] [memory]
# (all four when none is named).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for p in imagemagick-6.q16 time bc; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
./scripts/build.sh >/dev/null
batch=$PWD/build/rorazere-batch
mogrify=/usr/bin/mogrify-im6.q16
convert=/usr/bin/convert-im6.q16

tasks=" ${*:-crop slice join memory} "
wanted() { [[ $tasks == *" $1 "* ]]; }

work=${RORAZERE_BENCH_DIR:-/tmp/rorazere-bench-tools}
corpus=$work/corpus
mkdir -p "$corpus"
# A few fractal plasma bases (the texture of a photo, so encoders work as hard
# as on real pictures), then cheap variations of them: rolled, mirrored, tinted.
for b in 1 2 3 4; do
  f=$work/base$b.jpg
  [ -f "$f" ] || "$convert" -seed "$b" -size 4000x3000 plasma:fractal -blur 0x1 -quality 92 "$f"
done
for i in $(seq -w 1 40); do
  f=$corpus/photo$i.jpg
  [ -f "$f" ] && continue
  n=$((10#$i))
  flip=(); [ $((n % 2)) = 0 ] && flip=(-flop)
  "$convert" "$work/base$(( (n - 1) % 4 + 1 )).jpg" -roll "+$((n * 97))+$((n * 61))" "${flip[@]}" \
    -modulate 100,$((80 + n)) -quality 92 "$f"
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
# Several peer processes one after another: the sum of their times, the
# largest of their peaks.
run_each() {  # run_each <file with one command per line>
  local total=0 top=0 used=0
  while IFS= read -r line; do
    eval "run $line"
    total=$(echo "$total + $wall" | bc -l)
    used=$(echo "$used + $cpu" | bc -l)
    [ "$peak" -gt "$top" ] && top=$peak
  done < "$1"
  wall=$total; peak=$top; cpu=$used
}
report() {  # task tool count wall peak peer_pps; the CPU seconds come from $cpu
  local pps; pps=$(echo "$3 / $4" | bc -l)
  local ratio="-"
  [ -n "${6:-}" ] && ratio=$(printf '%.2fx' "$(echo "$pps / $6" | bc -l)")
  printf '%-6s %-22s %8.2f s %8.2f s %8.2f pic/s %7d MB   %s\n' "$1" "$2" "$4" "$cpu" "$pps" "$5" "$ratio"
}
printf '%-6s %-22s %10s %10s %14s %10s   %s\n' task tool wall CPU speed "peak mem" "vs peer"

# --- crop
if wanted crop; then
rm -rf "$work/crop-peer" "$work/crop-ours"; mkdir -p "$work/crop-peer"
run "$mogrify" -path "$work/crop-peer" -gravity center -crop 3000x2000+0+0 +repage -quality 90 "$corpus"/*.jpg
peer_pps=$(echo "40 / $wall" | bc -l)
report crop mogrify 40 "$wall" "$peak"
run "$batch" crop --quiet --set crop_fixed_width=3000 --set crop_fixed_height=2000 \
  --output "$work/crop-ours" "$corpus"
report crop "rorazere-batch crop" 40 "$wall" "$peak" "$peer_pps"
fi

# --- slice
if wanted slice; then
mkdir -p "$work/slice-in"
for i in $(seq -w 1 20); do ln -sf "$corpus/photo$i.jpg" "$work/slice-in/photo$i.jpg"; done
rm -rf "$work/slice-peer" "$work/slice-ours"; mkdir -p "$work/slice-peer"
: > "$work/slice-cmds"
for i in $(seq -w 1 20); do
  echo "\"$convert\" \"$corpus/photo$i.jpg\" -crop 4x4@ +repage -quality 90 \"$work/slice-peer/photo$i-%02d.jpg\"" >> "$work/slice-cmds"
done
run_each "$work/slice-cmds"
peer_pps=$(echo "20 / $wall" | bc -l)
report slice "convert -crop 4x4@" 20 "$wall" "$peak"
run "$batch" slice --quiet --set slice_horizontal=1 --set slice_horizontal_avg_value=4 \
  --set slice_vertical=1 --set slice_vertical_avg_value=4 --output "$work/slice-ours" "$work/slice-in"
report slice "rorazere-batch slice" 20 "$wall" "$peak" "$peer_pps"
fi

# --- join, 10 folders of 10
if wanted join; then
rm -rf "$work/join-in" "$work/join-peer" "$work/join-ours"; mkdir -p "$work/join-peer"
: > "$work/join-cmds"
for g in $(seq 0 9); do
  mkdir -p "$work/join-in/group$g"
  files=()
  for k in $(seq 1 10); do
    n=$(printf '%02d' $(( (g * 10 + k - 1) % 40 + 1 )))
    ln -sf "$corpus/photo$n.jpg" "$work/join-in/group$g/$k.jpg"
    files+=("\"$corpus/photo$n.jpg\"")
  done
  echo "\"$convert\" ${files[*]} -resize 1000x -append -quality 90 \"$work/join-peer/group$g.jpg\"" >> "$work/join-cmds"
done
run_each "$work/join-cmds"
peer_pps=$(echo "100 / $wall" | bc -l)
report join "convert -append" 100 "$wall" "$peak"
run "$batch" join --quiet --set join_layout=1 --set join_width_or_height_index=3 \
  --set join_width_or_height_value=1000 --output "$work/join-ours" "$work/join-in"
report join "rorazere-batch join" 100 "$wall" "$peak" "$peer_pps"
fi

# --- join memory near the limit: side by side at height 1000 (37 pictures of
# 1333 pixels and 36 gaps of 19: 50005 wide), and at height 1500 (32 pictures
# of 2000 and 31 gaps of 48: 65488 wide).
memory_join() {  # label count height spacing
  local list=()
  for k in $(seq 1 "$2"); do list+=("$corpus/photo$(printf '%02d' $(( (k - 1) % 40 + 1 ))).jpg"); done
  rm -rf "$work/join-big"
  run "$batch" join --quiet --list --set join_layout=2 --set join_width_or_height_index=3 \
    --set join_width_or_height_value="$3" --set join_space="$4" --output "$work/join-big" "${list[@]}"
  local size
  # -ping reads the header only: the system policy refuses pixel caches this wide.
  size=$(/usr/bin/identify-im6.q16 -ping -format '%wx%h' "$work"/join-big/*.jpg)
  printf '%-6s %-22s %8.2f s %8.2f s %13s %7d MB   result %s\n' memory "$1" "$wall" "$cpu" "" "$peak" "$size"
}
if wanted memory; then
  memory_join "join 50000 x 1000" 37 1000 19
  memory_join "join 65500 x 1500" 32 1500 48
fi
