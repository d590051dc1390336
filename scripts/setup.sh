#!/bin/sh
# Installs, on Debian 12, only the packages that are missing for a command:
#   sh scripts/setup.sh        what `make play` and `make window` need
#   sh scripts/setup.sh test   that and what `make test` adds (test frameworks, fuzzing compiler, ...)
# --dry-run prints the packages it would install and installs nothing.
set -eu
dry_run=""
what="play"
for arg in "$@"; do
  case "$arg" in
    --dry-run) dry_run=1 ;;
    play|test) what="$arg" ;;
    *) echo "usage: sh scripts/setup.sh [--dry-run] [play|test]" >&2; exit 2 ;;
  esac
done
# The game and its window.
packages="make g++ cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev \
libcli11-dev libfmt-dev libsdl2-dev libimgui-dev libstb-dev fonts-dejavu-core"
if [ "$what" = test ]; then
  # Test frameworks, the local HTTP server of the real-transfer tests, clang 16 for fuzzing and the
  # libc++ replay build, Slurm, man for the installed page, python3 for the test scripts, the
  # format and static checks of the same clang 16 (make format-check, make tidy).
  packages="$packages libgtest-dev libbenchmark-dev libcpp-httplib-dev clang-16 libclang-rt-16-dev \
libc++-16-dev libc++abi-16-dev slurm-wlm munge man-db python3"
  packages="$packages clang-format-16 clang-tidy-16"
fi
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$dry_run" ]; then
  echo "Would install:${missing:- nothing}"
  exit 0
fi
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
