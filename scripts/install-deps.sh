#!/usr/bin/env bash
# Installs what building, running and testing rorazere needs on Debian 12.
# Idempotent: packages already present are not touched, so a second run costs seconds.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache make
  # image libraries
  libmagickwand-6.q16-dev libimagequant-dev liblodepng-dev zlib1g-dev libjpeg-dev liblcms2-dev
  libpng-dev
  # what the image library's HEIC/AVIF and WebP coders load (phone and web pictures)
  libheif1 libwebp7 libwebpdemux2 libwebpmux3
  # Qt 6 Widgets with its platform plugins (xcb for the desktop, offscreen for the tests)
  qt6-base-dev qt6-qpa-plugins libgl-dev
  # SVG: the toolbar icons and the list's hint picture that ship with the program
  qt6-svg-dev
  # tests
  libgtest-dev libgmock-dev
  # micro-benchmarks (bench/)
  libbenchmark-dev
  # fonts: two Chinese families and a Latin-only one
  fontconfig libfontconfig-dev fonts-wqy-zenhei fonts-arphic-uming fonts-dejavu-core
  # colour profiles (sRGB.icc and friends)
  icc-profiles-free
  # fuzz targets (libFuzzer ships with clang's runtime)
  clang libclang-rt-14-dev
  # the format check of the test command; clang-tidy for the static checks (.clang-tidy)
  clang-format clang-tidy
  # a virtual display for screenshots and the desktop start on a headless machine
  xvfb xauth
  # the desktop end-to-end suite (tests/desktop): its own session bus, the accessibility
  # bus, pointer and keys, screenshots
  dbus at-spi2-core python3-pyatspi xdotool x11-utils imagemagick
  # Qt's own texts (standard buttons, file dialogs) in Chinese
  qt6-translations-l10n
  # checks of the launcher and the AppStream data; the Debian package (dpkg-shlibdeps)
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "需要安装以下软件包 / missing packages: ${missing[*]}" >&2
  echo "请以 root 身份运行 / run as root: $0" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh only when an install is needed.
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
