#!/bin/sh
# Installs what the build needs on Debian 12, only what is missing.
set -eu
packages="make g++ cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev \
libcli11-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev clang-16 libclang-rt-16-dev \
libsdl2-dev libimgui-dev libstb-dev libc++-16-dev libc++abi-16-dev fonts-dejavu-core"
# A single-node Slurm cluster for the explorer's job-array test.
packages="$packages slurm-wlm munge"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
