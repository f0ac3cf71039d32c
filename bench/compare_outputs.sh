#!/usr/bin/env bash
# Runs two builds of rorazere-batch over the same PNG sources of many kinds and
# compares what they write, tool by tool: the check that a change to how
# pictures are read (or any other change meant to alter nothing) alters no
# result. JPEGs and every other file must be byte-identical; a PNG that is not
# counts as the same only with identical pixels and identical chunks apart
# from the compressed pixel data. The slice pages name their output folder, so
# they are compared with that folder name taken out.
#
# Usage: bench/compare_outputs.sh OLD_BATCH NEW_BATCH [work folder]
# Needs ImageMagick's command-line tools (convert, compare) for the sources and
# the pixel comparison.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-/tmp/rorazere-compare-outputs}
convert=/usr/bin/convert-im6.q16
compare=/usr/bin/compare-im6.q16
icc=/usr/share/color/icc
corpus=$work/corpus
mkdir -p "$corpus"

# Sources: every PNG colour type and bit depth the tools meet, interlaced,
# with a profile, a comment, resolutions in both units, one colour made
# transparent, and a
# cut and a damaged file.
plasma=$work/plasma.png
[ -f "$plasma" ] || "$convert" -seed 3 -size 800x600 plasma:fractal -blur 0x1 "$plasma"
make() {  # name, then convert arguments between the source and the result
  local name=$1; shift
  [ -f "$corpus/$name" ] || "$convert" "$plasma" "$@" "$corpus/$name"
}
alpha=(\( -size 800x600 gradient:white-black \) -alpha off -compose CopyOpacity -composite)
make rgba16.png -depth 16 "${alpha[@]}" -define png:color-type=6
make rgb8_comment.png -depth 8 -set comment "一段注释 comment" -define png:color-type=2
make rgba8_adam7.png -depth 8 "${alpha[@]}" -interlace PNG -define png:color-type=6
make gray8.png -colorspace gray -depth 8 -define png:color-type=0
make gray16.png -colorspace gray -depth 16 -define png:color-type=0
make gray_alpha8.png -colorspace gray -depth 8 "${alpha[@]}" -define png:color-type=4
make gray4.png -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4
make gray1.png -colorspace gray -monochrome
make palette8.png -colors 200 -define png:color-type=3
make palette_alpha.png "${alpha[@]}" -colors 60 -define png:format=png8
make profile.png -depth 8 -profile "$icc/compatibleWithAdobeRGB1998.icc"
make dpi.png -depth 8 -density 300 -units PixelsPerInch
make dpcm.png -depth 8 -density 50 -units PixelsPerCentimeter
make one_colour_clear.png -depth 8 -transparent "$("$convert" "$plasma" -format '%[pixel:p{70,10}]' info:)"
[ -f "$corpus/cut.png" ] || head -c 20000 "$corpus/rgb8_comment.png" > "$corpus/cut.png"
[ -f "$corpus/damaged.png" ] || python3 - "$corpus/rgb8_comment.png" "$corpus/damaged.png" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'IDAT')
data[at + 100] ^= 0x44  # the pixel data no longer matches its check sum
open(sys.argv[2], 'wb').write(bytes(data))
EOF

# The settings of a processing run: the defaults, and the defaults with resizing.
settings=$work/settings.dat
printf 'bSize=0\r\n' > "$settings"
printf 'bSize=1\r\nsizeValue=500\r\n' > "$work/settings-resize.dat"

runs=(
  "convert_jpg|convert"
  "convert_png|convert --set convert_format=PNG"
  "convert_png_flat|convert --set convert_format=PNG --set convert_transparent=0"
  "convert_png8|convert --set convert_format=PNG --set convert_png8=1"
  "png8_resized|png --set png_zoom_status=1 --set png_zoom_value=300"
  "png_truecolour|png --set png_png8=0"
  "crop|crop --set crop_mode=1 --set crop_percent_width=50 --set crop_percent_height=60"
  "slice|slice --set slice_vertical=1 --set slice_vertical_avg=1 --set slice_vertical_avg_value=2"
  "run|--settings $settings"
  "run_resized|--settings $work/settings-resize.dat"
)

chunks() {  # the chunks of a PNG without its pixel data, one a line
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 8
while at + 8 <= len(data):
    n, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind != b'IDAT':
        print(kind, data[at + 8:at + 8 + n].hex())
    at += 12 + n
EOF
}

out=$work/out
rm -rf "$out"
status=0
for r in "${runs[@]}"; do
  name=${r%%|*}
  read -r -a args <<< "${r#*|}"
  for side in old new; do
    bin=$old
    [ "$side" = new ] && bin=$new
    mkdir -p "$out/$side/$name"
    set +e
    "$bin" "${args[@]}" --quiet --jobs 2 --output "$out/$side/$name" "$corpus" \
      > "$out/$side/$name.log" 2>&1
    echo "exit $?" >> "$out/$side/$name.log"
    set -e
    sed -i "s#$out/$side#OUT#g" "$out/$side/$name.log"
  done
  same=0 pixels=0 different=0
  while IFS= read -r f; do
    a=$out/old/$name/$f b=$out/new/$name/$f
    if cmp -s "$a" "$b"; then
      same=$((same + 1))
    elif [[ $f == *.html ]] && cmp -s <(sed "s#$out/old#OUT#g" "$a") <(sed "s#$out/new#OUT#g" "$b"); then
      same=$((same + 1))
    elif [[ $f == *.png ]] && [ -f "$b" ] &&
         [ "$("$compare" -metric AE "$a" "$b" null: 2>&1)" = 0 ] &&
         cmp -s <(chunks "$a") <(chunks "$b"); then
      pixels=$((pixels + 1))
    else
      different=$((different + 1))
      echo "  differs: $name/$f"
    fi
  done < <(cd "$out/old/$name" && find . -type f | sort)
  if ! cmp -s <(cd "$out/old/$name" && find . -type f | sort) <(cd "$out/new/$name" && find . -type f | sort); then
    echo "  the two wrote different files in $name"; different=$((different + 1))
  fi
  if ! cmp -s "$out/old/$name.log" "$out/new/$name.log"; then
    echo "  the messages differ in $name"; different=$((different + 1))
  fi
  [ "$different" -eq 0 ] || status=1
  printf '%-18s %3d identical, %3d same pixels and chunks, %3d different\n' \
    "$name" "$same" "$pixels" "$different"
done
exit $status
