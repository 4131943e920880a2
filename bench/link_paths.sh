#!/bin/bash
# Times vorn link on the link example at scale, once over the fixed-column
# files (link.conf) and once over the CSV files (link.toml), so that the two
# paths can be held to each other: the CSV path should take at most 10% more.
#
#   bench/link_paths.sh [BUILD_DIR [RUNS [PEOPLE]]]
#
# BUILD_DIR is the build whose tools/vorn runs (default build/release).
# The data (PEOPLE reference records, default 100000, and as many input
# records: 70% copies, 30% new) is generated once under
# BUILD_DIR/bench/link_paths/PEOPLE/link/ and kept for later runs. The two
# forms run in turns, RUNS times each (default 3), so that a change in the
# machine's load falls on both; the median wall-clock and processor (user
# and system) seconds of each are printed, and their ratios. The exit status
# is 1 when the CSV path takes more than 10% more processor time.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build/release}" && pwd)
runs=${2:-3}
people=${3:-100000}
vorn="$build_dir/tools/vorn"
data="$build_dir/bench/link_paths/$people/link"
example="$source_dir/examples/link"

[ -x "$vorn" ] || { echo "link_paths: no $vorn: build first" >&2; exit 2; }

if [ ! -f "$data/generated" ]; then
  mkdir -p "$data"
  # link.stn names the example standardizers as ../standardize/NAME.
  ln -sfn "$source_dir/examples/standardize" "$data/../standardize"
  copies=$((people * 7 / 10))
  python3 "$example/generate.py" --people "$people" --copies "$copies" --new $((people - copies)) --out "$data"
  for file in link.conf link.toml link.stn link.dct link.rules link.xrf; do cp "$example/$file" "$data/"; done
  touch "$data/generated"
fi

# "wall processor" seconds of one run of vorn link CONFIG, its output discarded.
time_link() {
  rm -rf "$data/work"
  local TIMEFORMAT="%R %U %S" times
  times=$( { time "$vorn" --quiet link "$data/$1" >/dev/null 2>"$data/$1.err"; } 2>&1 ) ||
    { cat "$data/$1.err" >&2; exit 2; }
  set -- $times
  echo "$1 $(echo "$2 + $3" | bc)"
}

# The median of the numbers on standard input.
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

fixed="" csv=""
for ((i = 0; i < runs; ++i)); do
  fixed+="$(time_link link.conf)"$'\n'
  csv+="$(time_link link.toml)"$'\n'
done
fixed_wall=$(cut -d' ' -f1 <<<"${fixed%$'\n'}" | median)
fixed_cpu=$(cut -d' ' -f2 <<<"${fixed%$'\n'}" | median)
csv_wall=$(cut -d' ' -f1 <<<"${csv%$'\n'}" | median)
csv_cpu=$(cut -d' ' -f2 <<<"${csv%$'\n'}" | median)
wall_ratio=$(echo "scale=3; $csv_wall / $fixed_wall" | bc)
cpu_ratio=$(echo "scale=3; $csv_cpu / $fixed_cpu" | bc)
printf '%-22s wall %8.2f s  processor %8.2f s\n' "fixed columns (.conf)" "$fixed_wall" "$fixed_cpu"
printf '%-22s wall %8.2f s  processor %8.2f s\n' "CSV (.toml)" "$csv_wall" "$csv_cpu"
printf 'CSV / fixed (medians of %s runs, %s records each): wall %s, processor %s\n' "$runs" "$people" \
  "$wall_ratio" "$cpu_ratio"
[ "$(echo "$cpu_ratio <= 1.10" | bc)" -eq 1 ]
