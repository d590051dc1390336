#!/bin/sh
# Installs the build into an empty prefix, plays the installed zorv for 30 s from there (no file of
# the source or build tree may be needed) and renders its manual page, which must name every
# option the program's help lists.
#   sh check_install.sh BUILD_DIR PREFIX
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/zorv share/man/man1/zorv.1 share/doc/zorv/README.md share/doc/zorv/DESIGN.md share/doc/zorv/world.json; do
  test -f "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
mkdir -p "$prefix/home"
cd "$prefix/home"
HOME="$prefix/home" XDG_DATA_HOME="" "$prefix/bin/zorv" play --fresh --seconds 30 > play.out
grep -q "^Simulated 30.00 s" play.out || { cat play.out; exit 1; }
grep -q "^Ads:" play.out || { cat play.out; exit 1; }
LC_ALL=C MANWIDTH=100 man -l "$prefix/share/man/man1/zorv.1" > man.out 2> man.err
test ! -s man.err || { cat man.err; exit 1; }
for section in SYNOPSIS COMMANDS OPTIONS "SCENARIO COMMANDS" "WORLD FILE" "EXIT STATUS"; do
  grep -q "^$section" man.out || { echo "no $section in the page"; exit 1; }
done
"$prefix/bin/zorv" play --help | grep -o -- '--[a-z][a-z-]*' | sort -u | while read -r option; do
  grep -q -- "$option" man.out || { echo "the page does not name $option"; exit 1; }
done
cd /
rm -rf "$prefix"
echo "installed, played 30 s and read the page"
