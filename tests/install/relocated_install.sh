#!/usr/bin/env bash
# `cmake --install` into a prefix that is then moved elsewhere: the programs
# still find their data (../share/rorazere), keep the user's files in the XDG
# data folder rather than in bin/, and the man page and completion work.
#   relocated_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/rorazere-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/root/usr" > /dev/null
# The installed tree as a software centre reads it: metainfo, launcher and icons agree.
if command -v appstreamcli > /dev/null; then
  appstreamcli validate-tree --no-net "$work/root"
fi
mv "$work/root/usr" "$work/moved"
prefix=$work/moved
mkdir -p "$work/home" "$work/out"
before=$(ls -A "$prefix/bin")

# As a user would: from somewhere else, with a home of their own.
cd /
HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME= \
  "$prefix/bin/rorazere-batch" --quiet --output "$work/out" "$prefix/share/rorazere/samples"
for f in portrait.jpg 标志.jpg 风景.jpg; do
  [ -s "$work/out/$f" ] || { echo "no result $f"; exit 1; }
done
[ -f "$work/home/.local/share/VendaroRurero/config.dat" ] || { echo "config.dat is not in the XDG data folder"; exit 1; }
[ "$(ls -A "$prefix/bin")" = "$before" ] || { echo "the run wrote into bin/: $(ls -A "$prefix/bin")"; exit 1; }

# The shipped data is read from the installed place, never copied to the user.
[ ! -e "$work/home/.local/share/VendaroRurero/policy.xml" ]
[ ! -e "$work/home/.local/share/VendaroRurero/web" ]

# The man page renders without a warning, and the completion offers the options.
if command -v man > /dev/null; then
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/rorazere-batch.1.gz" 2>&1 > /dev/null |
    grep -v "cannot adjust line\|can't break line" || true)
  [ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
fi
completion=$(bash -c '
  source "$1"
  COMP_WORDS=(rorazere-batch --sh); COMP_CWORD=1; _rorazere_batch; echo "${COMPREPLY[*]}"
  COMP_WORDS=(rorazere-batch --output "$2/o"); COMP_CWORD=2; _rorazere_batch; echo "${COMPREPLY[*]}"
' _ "$prefix/share/bash-completion/completions/rorazere-batch" "$work")
[ "$completion" = "--shard
$work/out" ] || { echo "completion gave: $completion"; exit 1; }
echo "the moved install runs and keeps user files out of bin/"
