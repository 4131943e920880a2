#!/bin/sh
# Times a dedupe run and the figures of its blocking keys (--blocks) on a
# generated file: run.sh VORN [RECORDS] [FOLDER]. VORN is the vorn program,
# RECORDS the file's size (default 100000, a fifth of them duplicates),
# FOLDER where the files go (default: a new temporary folder). Prints each
# run's seconds and candidate pairs a second, then its summary.
set -eu
vorn=$(realpath "$1")
records=${2:-100000}
folder=${3:-$(mktemp -d)}
here=$(dirname "$(realpath "$0")")
mkdir -p "$folder"
python3 "$here/generate.py" --records "$records" --out "$folder"
cp "$here/dedupe.toml" "$folder/"
cd "$folder"

timed() {
  start=$(date +%s.%N)
  "$vorn" link dedupe.toml -q "$@" >out.txt 2>summary.txt
  end=$(date +%s.%N)
  pairs=$(sed -n 's/^ *candidate pairs *\([0-9]*\).*/\1/p' summary.txt out.txt | tail -1)
  awk -v what="${*:-dedupe}" -v start="$start" -v end="$end" -v pairs="$pairs" 'BEGIN {
    seconds = end - start
    printf "%s: %.2f s, %d candidate pairs, %.0f pairs/s\n", what, seconds, pairs, pairs / seconds
  }'
}

timed
cat summary.txt
timed --blocks
sed -n '/^all keys/,$p' out.txt
