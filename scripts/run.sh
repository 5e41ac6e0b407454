#!/usr/bin/env bash
# Builds the two programs alone (no tests, no benchmarks) and starts korvin in
# this terminal. Installs only what building and running needs. It builds in
# build-run/, a folder of its own, so that a later build by hand in build/
# still has its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIN_TESTS=OFF \
      -DKORVIN_BENCH=OFF >/dev/null
cmake --build build-run --target korvin korvin-table
exec build-run/korvin "$@"
