#!/bin/sh
# What scripts/setup.sh would install on a machine that has nothing: the play set-up only the
# game's packages, the test set-up the test-only ones as well. A stand-in dpkg-query answers
# "not installed" for every package.
#   sh check_setup.sh SOURCE_DIR WORK_DIR
set -eu
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
play=$(PATH="$work/bin:$PATH" sh "$source/scripts/setup.sh" --dry-run)
test=$(PATH="$work/bin:$PATH" sh "$source/scripts/setup.sh" --dry-run test)
rm -rf "$work"
for p in g++ cmake ninja-build libsqlite3-dev libsdl2-dev libimgui-dev libstb-dev fonts-dejavu-core; do
  echo "$play" | grep -qw -- "$p" || { echo "play set-up lacks $p: $play"; exit 1; }
done
for p in clang-16 libclang-rt-16-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libc++-16-dev slurm-wlm man-db \
  clang-format-16 clang-tidy-16; do
  if echo "$play" | grep -qw -- "$p"; then echo "play set-up would install $p: $play"; exit 1; fi
done
for p in clang-16 libclang-rt-16-dev libgtest-dev libbenchmark-dev libcpp-httplib-dev libc++-16-dev libc++abi-16-dev slurm-wlm munge man-db python3 g++ \
  clang-format-16 clang-tidy-16; do
  echo "$test" | grep -qw -- "$p" || { echo "test set-up lacks $p: $test"; exit 1; }
done
echo "play set-up: $play"
