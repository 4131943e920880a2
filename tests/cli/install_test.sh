#!/bin/sh
# Installs vorn into a fresh prefix, checks that the installed example
# standardizers standardize their sample files as the examples do, builds
# the C host example against the installed tree twice (CMake's
# find_package(vorn), and pkg-config), and checks that both link the
# example's files exactly as vorn link does with the same blocking keys.
# With a Python package directory, the installed package vorn imports and
# standardizes too, run by PYTHON with the environment PYTHON-ENV.
#   install_test.sh BUILD-DIR SOURCE-DIR LIBDIR "C-FLAGS" [PYTHON-DIR PYTHON "PYTHON-ENV"]
set -e
build=$1
source=$2
libdir=$3
flags=$4
python_dir=$5
python=$6
python_env=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
example=$source/examples/link

cmake --install "$build" --prefix "$work/prefix" > /dev/null
for file in bin/vorn include/vorn/vorn.h "$libdir/libvorn.so.0" "$libdir/pkgconfig/vorn.pc" \
            "$libdir/cmake/vorn/vornConfig.cmake" share/man/man1/vorn.1; do
  [ -e "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# The Python package imports from the installed tree alone and standardizes
# with an installed standardizer.
if [ -n "$python_dir" ]; then
  # shellcheck disable=SC2086
  PYTHONPATH="$work/prefix/$python_dir" PYTHONDONTWRITEBYTECODE=1 env $python_env "$python" -c "
import vorn
assert vorn.__file__.startswith('$work/prefix/'), vorn.__file__
with vorn.Standardizer('$work/prefix/share/vorn/standardizers/usname/usname.stn') as names:
    assert names.standardize('John Smith')['LN'] == 'SMITH'
" || { echo "the installed Python package vorn does not work"; exit 1; }
fi

standardizers=$work/prefix/share/vorn/standardizers
for file in usname/usname.stn usname/usname.pat usname/usname.cls usname/usname.dct \
            usaddr/usaddr.stn usaddr/usaddr.pat usaddr/usaddr.cls usaddr/usaddr.dct usaddr/ordinals.tbl; do
  [ -e "$standardizers/$file" ] || { echo "not installed: share/vorn/standardizers/$file"; exit 1; }
done
[ "$(PKG_CONFIG_PATH="$work/prefix/$libdir/pkgconfig" pkg-config --variable=standardizersdir vorn)" \
  -ef "$standardizers" ] || { echo "pkg-config's standardizersdir is not $standardizers"; exit 1; }
for standardizer in usname:names usaddr:addresses; do
  name=${standardizer%:*}
  sample=$source/examples/standardize/${standardizer#*:}.txt
  "$work/prefix/bin/vorn" standardize "$standardizers/$name/$name.stn" -i "$sample" -o "$work/$name.installed"
  "$work/prefix/bin/vorn" standardize "$source/examples/standardize/$name.stn" -i "$sample" -o "$work/$name.example"
  cmp "$work/$name.installed" "$work/$name.example"
done

cmake -S "$source/tests/cli/host_project" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DVORN_HOST_SOURCE="$source/examples/host/link.c" -DCMAKE_C_FLAGS="$flags" > /dev/null
cmake --build "$work/cmake" > /dev/null
PKG_CONFIG_PATH="$work/prefix/$libdir/pkgconfig"
export PKG_CONFIG_PATH
# shellcheck disable=SC2046,SC2086
cc -std=c99 -Wall -Wextra -Werror -pedantic $flags "$source/examples/host/link.c" -o "$work/link-pc" \
   $(pkg-config --cflags --libs vorn) -Wl,-rpath,"$work/prefix/$libdir"

cat > "$work/host.conf" <<CONF
spec = "$example/link.stn"
dictionary = "$example/link.dct"
rules = "$example/link.rules"
catalogue = "host.xrf"
reference = "$example/reference.txt"
input = "$example/input.txt"

[[block]]
index = "BIRTH"
key = ["{BD}"]

[[block]]
index = "ZIP"
key = ["{ZP}"]
CONF
printf 'FILE host.vix\nINDEX 1 BIRTH\nINDEX 2 ZIP\n' > "$work/host.xrf"
"$work/prefix/bin/vorn" link "$work/host.conf" --quiet -o "$work/vorn.out" 2> "$work/summary"

cd "$example"
for host in "$work/cmake/link" "$work/link-pc"; do
  "$host" link.stn link.dct link.rules "$work/host-link.vix" reference.txt input.txt BD ZP > "$work/host.out"
  cmp "$work/host.out" "$work/vorn.out"
done
echo "installed; the installed standardizers standardize as the examples do;"
echo "the host example, built with CMake and with pkg-config, links as vorn link does:"
cat "$work/summary"
