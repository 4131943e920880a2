#!/bin/sh
# The committed data of the link example is what its generator writes from
# its default seed.
set -e
source=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$source/examples/link/generate.py" --out "$out"
for file in reference.txt input.txt truth.txt reference.csv input.csv truth.csv; do
  cmp "$out/$file" "$source/examples/link/$file"
done
echo "the generator writes the committed example data"
