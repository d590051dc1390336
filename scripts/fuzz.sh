#!/bin/sh
# Runs every fuzz target for a bounded time (FUZZ_SECONDS, default 20 s each): libFuzzer with
# ASan+UBSan when clang 16 is installed, else the seeded mutation loop in the g++ ASan+UBSan build.
# The seeds under tests/fuzz/corpus are read, never written; new finds stay in the build folder.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
jobs=${JOBS:-4}
# clang 16 or later: older ones cannot compile std::source_location with Debian's libstdc++.
clang=""
for c in clang++-16 clang++-17 clang++-18; do
  if command -v "$c" >/dev/null 2>&1; then clang=$c; break; fi
done
if [ -n "$clang" ]; then
  build=${FUZZ_BUILD:-build-fuzz}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_COMPILER="$clang" -DZORV_FUZZ=ON \
    -DZORV_SANITIZE=ON -DZORV_BENCH=OFF -DZORV_WERROR=OFF > /dev/null
else
  build=${FUZZ_BUILD:-build-asan}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DZORV_BENCH=OFF > /dev/null
fi
list="$build/fuzz_targets.txt"
if [ ! -f "$list" ]; then
  echo "fuzz: no fuzz targets configured"
  exit 0
fi
while IFS='=' read -r target corpus; do
  [ -n "$target" ] || continue
  cmake --build "$build" -j "$jobs" --target "$target"
  found="$build/fuzz-corpus/$target"
  mkdir -p "$found"
  echo "fuzz: $target for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -seed=1 -max_len=1048576 "$found" "$corpus"
done < "$list"
