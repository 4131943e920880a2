#!/bin/sh
# Times vorn link on generated people at -j 1, -j 8 and -j of every core:
# a link of PEOPLE x PEOPLE (the reference holds PEOPLE people, the input
# 70% of them again and 30% new ones), then a dedupe of a fifth of PEOPLE
# records (bench/dedupe). link_scale.sh VORN [PEOPLE] [FOLDER]: VORN is the
# vorn program, PEOPLE 500000 by default, FOLDER where the generated files
# are kept for later runs (default /tmp/vorn-link-scale). Prints each run's
# seconds and its speed-up over -j 1, and checks that every run wrote the
# same links.
set -eu
vorn=$(realpath "$1")
people=${2:-500000}
folder=${3:-/tmp/vorn-link-scale}
here=$(dirname "$(realpath "$0")")
records=$((people / 5))
cores=$(nproc)

generated() {  # generated FOLDER COMMAND...: runs COMMAND once for FOLDER
  target=$1
  shift
  if [ ! -f "$target/generated" ]; then
    mkdir -p "$target"
    "$@" >/dev/null
    touch "$target/generated"
  fi
}

generated "$folder/link-$people" python3 "$here/../examples/link/generate.py" --people "$people" \
  --copies $((people * 7 / 10)) --new $((people * 3 / 10)) --out "$folder/link-$people"
cp "$here/../examples/link/link.toml" "$folder/link-$people/"
generated "$folder/dedupe-$records" python3 "$here/dedupe/generate.py" --records "$records" --out "$folder/dedupe-$records"
cp "$here/dedupe/dedupe.toml" "$folder/dedupe-$records/"

timed() {  # timed CONFIG JOBS: the seconds of one run, its links in out-JOBS.csv
  start=$(date +%s.%N)
  "$vorn" link "$1" -q -j "$2" -o "out-$2.csv" 2>"summary-$2.txt"
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { print end - start }'
}

run() {  # run FOLDER CONFIG WHAT
  cd "$1"
  alone=$(timed "$2" 1)
  printf '%s, -j 1: %.1f s\n' "$3" "$alone"
  for jobs in 8 "$cores"; do
    seconds=$(timed "$2" "$jobs")
    awk -v what="$3" -v jobs="$jobs" -v seconds="$seconds" -v alone="$alone" \
      'BEGIN { printf "%s, -j %s: %.1f s, %.2fx\n", what, jobs, seconds, alone / seconds }'
    cmp -s out-1.csv "out-$jobs.csv" || echo "$3, -j $jobs: the links differ from those of -j 1"
  done
  sed -n '/^candidate pairs/p;/^links found/p' summary-1.txt
}

echo "$cores cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
run "$folder/link-$people" link.toml "link $people x $people"
run "$folder/dedupe-$records" dedupe.toml "dedupe $records"
