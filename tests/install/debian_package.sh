#!/usr/bin/env bash
# The Debian package end to end: built by scripts/package.sh from the build
# tree, installed with apt, used by an ordinary user from the installed paths,
# found by the desktop, and purged without a trace. Needs root and a working
# apt; anywhere else it says so and is skipped (exit 77).
#   debian_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get > /dev/null && command -v dpkg-deb > /dev/null || skip "no apt-get/dpkg here"
apt-get check -qq > /dev/null 2>&1 || skip "apt is not usable here (apt-get check failed)"
command -v dpkg-shlibdeps > /dev/null || skip "dpkg-shlibdeps is missing: run scripts/install-deps.sh"
if dpkg-query -W -f='${Status}' rorazere 2> /dev/null | grep -q 'install ok installed'; then
  skip "a rorazere package is already installed on this machine; not touching it"
fi

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -qq "$@"; }
work=$(mktemp -d /tmp/rorazere-deb-XXXXXX)
installed=0
cleanup() {
  [ "$installed" = 1 ] && apt_get purge -y rorazere > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

deb=$(RORAZERE_BUILD_DIR=$build_dir "$source_dir/scripts/package.sh" 2> "$work/package.log" | tail -n 1) ||
  { cat "$work/package.log"; fail "scripts/package.sh"; }
[ -f "$deb" ] || fail "no package came out: $deb"
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"

# Debian package names for what the programs link, and no copies of them inside.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# (dpkg-shlibdeps names whatever else the programs link, libimagequant0 among them once used.)
for p in libmagickwand-6.q16-6 libc6 icc-profiles-free; do
  grep -q "\\b$p\\b" <<< "$depends" || fail "Depends lacks $p"
done
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/contents"
grep -q '\.so' "$work/contents" && fail "the package bundles a library: $(grep '\.so' "$work/contents")"

apt_get install -y --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install"; }
installed=1

# Where a desktop and a shell look.
[ "$(command -v rorazere-batch)" = /usr/bin/rorazere-batch ] || fail "rorazere-batch is not on PATH"
for f in /usr/share/applications/rorazere.desktop /usr/share/icons/hicolor/scalable/apps/rorazere.svg \
         /usr/share/metainfo/com.vendaro.rorazere.metainfo.xml /usr/share/man/man1/rorazere-batch.1.gz \
         /usr/share/bash-completion/completions/rorazere-batch /usr/share/rorazere/policy.xml; do
  [ -f "$f" ] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/rorazere.png" ] || fail "missing the ${size}px icon"
done
desktop-file-validate /usr/share/applications/rorazere.desktop
if command -v man > /dev/null; then
  [ "$(man -w rorazere-batch)" = /usr/share/man/man1/rorazere-batch.1.gz ] || fail "man rorazere-batch finds no page"
fi
if [ -x /usr/bin/rorazere ]; then
  grep -qx 'Exec=rorazere %F' /usr/share/applications/rorazere.desktop
fi

# An ordinary user with a home of their own, from their own folder.
chmod 755 "$work"
mkdir -p "$work/home" "$work/out"
chown -R nobody "$work/home" "$work/out"
as_user() { (cd "$work/home" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "$@"); }
as_user rorazere-batch --help | grep -q -- '--shard K/N' || fail "rorazere-batch --help"
as_user rorazere-batch --quiet --output "$work/out" /usr/share/rorazere/samples 2> "$work/run.log" ||
  { cat "$work/run.log"; fail "the sample run"; }
for f in portrait.jpg 标志.jpg 风景.jpg; do
  [ -s "$work/out/$f" ] || fail "the sample run wrote no $f"
done
[ -f "$work/home/.local/share/VendaroRurero/config.dat" ] || fail "config.dat is not in the user's data folder"
# Root runs it too, and still keeps nothing in /usr/bin.
HOME=$work/home rorazere-batch --quiet --output "$work/out" /usr/share/rorazere/samples/portrait.jpg 2> /dev/null ||
  fail "the run as root"
[ "$(ls /usr/bin | grep -c '^rorazere')" -le 2 ] && [ ! -e /usr/bin/config.dat ] && [ ! -e /usr/bin/temp ] ||
  fail "a run wrote into /usr/bin"

apt_get purge -y rorazere > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
installed=0
dpkg-query -W -f='${Status}' rorazere 2> /dev/null | grep -q 'installed' && fail "still installed after purge"
while read -r path; do
  if [ -n "$path" ] && [ ! -d "$path" ] && [ -e "$path" ]; then fail "left behind: $path"; fi
done < "$work/contents"
[ ! -e /usr/share/rorazere ] || fail "left behind: /usr/share/rorazere"
echo "installed, used and purged without a trace"
