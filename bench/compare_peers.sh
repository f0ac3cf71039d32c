#!/usr/bin/env bash
# One command for the table of rorazere-batch against its peers (see
# bench/compare_peers.py for what is run and how it is measured): a
# camera-like corpus it builds itself, tasks A (width 750), B (A + text
# watermark + border) and C (re-encode at quality 80), several shuffled rounds.
# Usage: bench/compare_peers.sh [pictures (default 10)] [rounds (default 3)] [more options]
#   e.g. bench/compare_peers.sh 40 5, or bench/compare_peers.sh 10 3 --tasks A
# The corpus is kept in $RORAZERE_BENCH_DIR (default /tmp/rorazere-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10}
rounds=${2:-3}
shift $(( $# < 2 ? $# : 2 ))

# The peers are only needed here, not by the program.
need=()
for p in imagemagick-6.q16 libvips-tools libjpeg-turbo-progs fonts-wqy-zenhei icc-profiles-free; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
./scripts/build.sh >/dev/null
exec python3 bench/compare_peers.py --count "$count" --rounds "$rounds" \
  --work "${RORAZERE_BENCH_DIR:-/tmp/rorazere-bench}" --batch "$PWD/build/rorazere-batch" "$@"
