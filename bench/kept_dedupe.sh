#!/bin/bash
# Times a kept index in dedupe mode on generated people: the build (a
# dedupe of PEOPLE records, keeping their links), then vorn link --input of
# NEW records against it (pairs with the kept records and among themselves,
# every link brought up to date, the clusters of all), against one dedupe of
# all PEOPLE + NEW records; the build and the link at -j 1 and on every core.
#
#   bench/kept_dedupe.sh [BUILD_DIR [PEOPLE [NEW]]]
#
# BUILD_DIR is the build whose tools/vorn runs (default build/release).
# PEOPLE defaults to 100000 and NEW to 1000 (70% copies of kept people, 30%
# new people). The data is generated once under
# BUILD_DIR/bench/kept_dedupe/PEOPLE/; the kept index is built anew each
# run. Prints the wall-clock and processor seconds of each step, and
# whether the clusters of the kept run equal those of the one dedupe.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build/release}" && pwd)
people=${2:-100000}
new=${3:-1000}
vorn="$build_dir/tools/vorn"
data="$build_dir/bench/kept_dedupe/$people"
example="$source_dir/examples/link"

[ -x "$vorn" ] || { echo "kept_dedupe: no $vorn: build first" >&2; exit 2; }

if [ ! -f "$data/generated" ]; then
  mkdir -p "$data"
  copies=$((new * 7 / 10))
  python3 "$example/generate.py" --people "$people" --copies "$copies" --new $((new - copies)) --out "$data"
  head -n 1 "$data/reference.csv" >"$data/new.csv"
  tail -n +2 "$data/input.csv" | head -n "$new" >>"$data/new.csv"
  { cat "$data/reference.csv"; tail -n +2 "$data/new.csv"; } >"$data/all.csv"
  python3 - "$example/link.toml" "$data" <<'PYTHON'
import re, sys
text = open(sys.argv[1]).read()
body = text[text.index("[standardizers]"):]
body = re.sub(r"\[input\].*?\[reference\]", "[records]", body, flags=re.S)
body = body.replace("[reference.columns]", "[records.columns]")
head = 'mode = "dedupe"\ncutoff = 1500\nmissing = "neutral"\nmax_block = 50\n'
open(sys.argv[2] + "/kept.toml", "w").write(head + 'index = "kept"\nclusters = "kept_clusters.csv"\n' + body)
open(sys.argv[2] + "/full.toml", "w").write(head + 'clusters = "full_clusters.csv"\n' +
                                            body.replace('"reference.csv"', '"all.csv"'))
PYTHON
  touch "$data/generated"
fi

# Prints "STEP wall processor" seconds of one vorn command.
step() {
  local name=$1 TIMEFORMAT="%R %U %S" times
  shift
  times=$( { time "$vorn" --quiet "$@" >/dev/null 2>"$data/$name.err"; } 2>&1 ) ||
    { cat "$data/$name.err" >&2; exit 2; }
  set -- $times
  printf '%-32s %8.2f s wall %8.2f s processor\n' "$name" "$1" "$(echo "$2 + $3" | bc)"
}

# The clusters of a clusters file as sorted lines of sorted ids.
partition() { sort -t, -k2,2 -k1,1 "$1" | awk -F, 'NR > 1 && $2 != "cluster" {
  if ($2 != last && last != "") print ids; if ($2 != last) ids = $1; else ids = ids " " $1; last = $2 }
  END { print ids }' | sort; }

cd "$data"
for jobs in 1 ""; do
  rm -rf kept
  step "build ($people)${jobs:+, -j $jobs}" index build kept.toml ${jobs:+-j $jobs}
  step "link --input ($new)${jobs:+, -j $jobs}" link kept.toml --input new.csv -o new_pairs.csv ${jobs:+-j $jobs}
done
step "full dedupe ($((people + new))), -j 1" link full.toml -o full_pairs.csv -j 1
step "full dedupe ($((people + new)))" link full.toml -o full_pairs.csv
if [ "$(partition kept_clusters.csv)" == "$(partition full_clusters.csv)" ]; then
  echo "clusters: equal"
else
  echo "clusters: differ" >&2
  exit 1
fi
