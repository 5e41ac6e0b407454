#!/usr/bin/env bash
# Builds everything and runs every test: once in the ordinary build, once
# under AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer;
# then runs the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIN_TESTS=ON -DKORVIN_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVIN_SANITIZE=ON \
      -DKORVIN_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# korvin-table's threads under ThreadSanitizer: the table tests and the
# program they run.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIN_TSAN=ON \
      -DKORVIN_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target korvin_table_tests korvin-table
ctest --test-dir build-tsan/tests/table --output-on-failure -j "$jobs"

# The libFuzzer targets (clang), each run for a short, fixed number of runs
# over its seed corpus in fuzz/corpus/.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIN_FUZZ=ON \
      -DKORVIN_TESTS=OFF -DKORVIN_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target korvin_fuzzers
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
