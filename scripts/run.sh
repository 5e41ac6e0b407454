#!/usr/bin/env bash
# Builds the two programs alone (no tests, no benchmarks) and starts korvin in
# this terminal. Installs only what building and running needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIN_TESTS=OFF \
      -DKORVIN_BENCH=OFF >/dev/null
cmake --build build --target korvin korvin-table
exec build/korvin "$@"
