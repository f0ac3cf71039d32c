#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from resources/desktop/icons/rorazere.svg
# with ImageMagick. The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop/icons"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$size"
  # Rendered at four times the size and scaled down, for smooth edges.
  density=$((72 * size * 4 / 256))
  /usr/bin/convert -background none -density "${density}x${density}" rorazere.svg \
    -resize "${size}x${size}" -strip "PNG32:$size/rorazere.png"
done
