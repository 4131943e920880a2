#!/bin/sh
# Compares the dynamic symbols of the shared library with the functions the
# public headers declare, and checks the SONAME.
library=$1
headers=$2
status=0

soname=$(readelf -d "$library" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
if [ "$soname" != "libvorn.so.0" ]; then
  echo "SONAME is '$soname', expected libvorn.so.0"
  status=1
fi

# Function-like macros (the code lists) are all capitals; functions are not.
declared=$(cat "$headers"/*.h | grep -o -E '\bVORN_[A-Za-z0-9_]+[[:space:]]*\(' | sed 's/[[:space:](]//g' |
  grep -v -x -E 'VORN_[A-Z0-9_]+' | sort -u)
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v -E '^(_init|_fini)$' | sort -u)

missing=$(printf '%s\n' "$declared" | grep -v -x -F "$exported")
extra=$(printf '%s\n' "$exported" | grep -v -x -F "$declared")
if [ -n "$missing" ]; then
  echo "declared but not exported:"; echo "$missing"; status=1
fi
if [ -n "$extra" ]; then
  echo "exported but not declared:"; echo "$extra"; status=1
fi
[ $status -eq 0 ] && echo "$(printf '%s\n' "$exported" | wc -l) symbols exported, as declared"
exit $status
