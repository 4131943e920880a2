#!/bin/bash
# Times the kept index on the link example at scale: adding NEW records to a
# kept index of PEOPLE, linking NEW input records against it, and removing
# a few (a removal builds the index anew from the kept records), opening it
# (a link of no records, and vorn.KeptIndex.open where the Python package is
# built) against the full run that standardizes and indexes the whole
# reference again.
#
#   bench/kept_index.sh [BUILD_DIR [PEOPLE [NEW]]]
#
# BUILD_DIR is the build whose tools/vorn runs (default build/release).
# The data (PEOPLE + NEW reference records, default 980000 + 10000, as the
# generator makes at most 999999 people; and NEW input records: 70% copies,
# 30% new) is generated once under BUILD_DIR/bench/kept_index/PEOPLE/ and
# kept for later runs; the kept index is built anew each run. Prints the wall-clock and processor (user and
# system) seconds of each step and the sizes of the kept records files.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build/release}" && pwd)
people=${2:-980000}
new=${3:-10000}
vorn="$build_dir/tools/vorn"
data="$build_dir/bench/kept_index/$people"
example="$source_dir/examples/link"

[ -x "$vorn" ] || { echo "kept_index: no $vorn: build first" >&2; exit 2; }

if [ ! -f "$data/generated" ]; then
  mkdir -p "$data"
  copies=$((new * 7 / 10))
  python3 "$example/generate.py" --people $((people + new)) --copies "$copies" --new $((new - copies)) --out "$data"
  head -n $((people + 1)) "$data/reference.csv" >"$data/base.csv"
  { head -n 1 "$data/reference.csv"; tail -n "$new" "$data/reference.csv"; } >"$data/more.csv"
  tail -n +2 "$data/more.csv" | head -n 10 | cut -d, -f1 >"$data/gone.txt"
  sed -e 's|^file = "reference.csv"|file = "base.csv"|' "$example/link.toml" |
    { echo 'index = "kept"'; cat; } >"$data/kept.toml"
  cp "$example/link.toml" "$data/full.toml"
  touch "$data/generated"
fi

# Prints "STEP wall processor" seconds of one vorn command.
step() {
  local name=$1 TIMEFORMAT="%R %U %S" times
  shift
  times=$( { time "$vorn" --quiet "$@" >/dev/null 2>"$data/$name.err"; } 2>&1 ) ||
    { cat "$data/$name.err" >&2; exit 2; }
  set -- $times
  printf '%-28s %8.2f s wall %8.2f s processor\n' "$name" "$1" "$(echo "$2 + $3" | bc)"
}

cd "$data"
rm -rf kept work
step "build ($people)" index build kept.toml
step "add ($new)" index add kept.toml more.csv
step "link --input ($new)" link kept.toml --input input.csv -o /dev/null -j 1
head -n 1 input.csv >none.csv
step "open (link --input of none)" link kept.toml --input none.csv -o /dev/null -j 1
if PYTHONPATH="$build_dir/python" /usr/bin/python3 -c "import vorn" 2>/dev/null; then
  PYTHONPATH="$build_dir/python" /usr/bin/python3 -c '
import time, vorn
started = time.time()
kept = vorn.KeptIndex.open("kept.toml")
opened = time.time()
kept.stats()
print("%-28s %8.2f s wall" % ("KeptIndex.open", opened - started))
print("%-28s %8.2f s wall" % ("KeptIndex.stats", time.time() - opened))'
fi
step "remove (10)" index remove kept.toml gone.txt
step "full run ($((people + new)))" link full.toml -o /dev/null -j 1
echo "kept records file $(stat -c %s kept/reference.vrr) bytes, change log $(stat -c %s kept/reference.vrl 2>/dev/null || echo 0)" \
  "bytes, index file $(stat -c %s kept/reference.vix) bytes"
