#!/usr/bin/env bash
# The launcher, the AppStream data and the icons pass the freedesktop checks,
# and every PNG icon is as large as the folder it is installed in says.
#   check_desktop_files.sh SOURCE_DIR
set -euo pipefail
desktop=$1/resources/desktop

desktop-file-validate "$desktop/rorazere.desktop"
appstreamcli validate --no-net --pedantic "$desktop"/*.metainfo.xml

grep -qx 'Exec=rorazere %F' "$desktop/rorazere.desktop"
grep -qx 'Icon=rorazere' "$desktop/rorazere.desktop"
for type in image/jpeg image/png image/gif image/bmp image/tiff image/vnd.adobe.photoshop \
            image/webp image/heic image/avif; do
  grep -q "^MimeType=.*$type;" "$desktop/rorazere.desktop" || { echo "missing MIME type $type"; exit 1; }
done

# PNG: the width and height are the big-endian words at bytes 16 and 20.
for png in "$desktop"/icons/*/rorazere.png; do
  size=$(basename "$(dirname "$png")")
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
    echo "$png is ${width}x${height}, not ${size}x${size}"
    exit 1
  fi
done
grep -q '<svg' "$desktop/icons/rorazere.svg"
echo "launcher, AppStream data and icons are valid"
