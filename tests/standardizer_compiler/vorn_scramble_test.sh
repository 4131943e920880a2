#!/bin/sh
# vorn-scramble: --help says what it does, a plain file becomes a scrambled
# one (first byte 0x9B, no rule left in plain text), and bad calls fail.
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$1"; exit 1; }

"$tool" --help | grep -q "scrambled form of the pattern file" || fail "help text"
printf ';; patterns\n^ | ? | T\nCOPY [1] {HN}\n' > "$dir/plain.pat"
"$tool" "$dir/plain.pat" "$dir/scrambled.pat" || fail "scramble failed"
[ "$(head -c 1 "$dir/scrambled.pat" | od -An -tx1 | tr -d ' ')" = "9b" ] || fail "no scrambled mark"
grep -q "COPY" "$dir/scrambled.pat" && fail "rule left in plain text"
"$tool" "$dir/scrambled.pat" "$dir/again.pat" 2>/dev/null && fail "scrambled twice"
"$tool" "$dir/plain.pat" 2>/dev/null && fail "one argument accepted"
exit 0
