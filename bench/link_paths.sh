#!/bin/sh
# Times vorn link on the link example at scale, once over the fixed-column
# files (link.conf) and once over the CSV files (link.toml), so that the two
# paths can be held to each other: the CSV path should take at most 10% more.
#
#   bench/link_paths.sh [BUILD_DIR [RUNS [PEOPLE]]]
#
# BUILD_DIR is the build whose tools/vorn runs (default build/release).
# The data (PEOPLE reference records, default 100000, and as many input
# records: 70% copies, 30% new) is generated once under
# BUILD_DIR/bench/link_paths/PEOPLE/link/ and kept for later runs. Each form runs
# RUNS times (default 3); the best and the median of each are printed, and
# the ratio of the medians. The exit status is 1 when the CSV path is more
# than 10% slower.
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

# Seconds that one run of vorn link CONFIG takes, its output discarded.
time_link() {
  rm -rf "$data/work"
  start=$(date +%s.%N)
  "$vorn" --quiet link "$data/$1" >/dev/null 2>"$data/$1.err" || { cat "$data/$1.err" >&2; exit 2; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The best and the median of RUNS runs of vorn link CONFIG.
time_form() {
  times=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    times="$times$(time_link "$1")
"
    i=$((i + 1))
  done
  sorted=$(printf '%s' "$times" | sort -n)
  best=$(printf '%s\n' "$sorted" | head -n 1)
  median=$(printf '%s\n' "$sorted" | sed -n "$(((runs + 1) / 2))p")
  echo "$best $median"
}

set -- $(time_form link.conf)
fixed_best=$1 fixed_median=$2
set -- $(time_form link.toml)
csv_best=$1 csv_median=$2
ratio=$(echo "scale=3; $csv_median / $fixed_median" | bc)
printf '%-22s best %8.2f s  median %8.2f s\n' "fixed columns (.conf)" "$fixed_best" "$fixed_median"
printf '%-22s best %8.2f s  median %8.2f s\n' "CSV (.toml)" "$csv_best" "$csv_median"
printf 'CSV / fixed (medians): %s, %s records each, %s runs\n' "$ratio" "$people" "$runs"
[ "$(echo "$ratio <= 1.10" | bc)" -eq 1 ]
