#!/usr/bin/env bash
# Configures and builds into build/; build/bin is then a complete program directory.
#   scripts/build.sh            everything: the program, the tests, the benchmarks
#   scripts/build.sh program    only what the program needs to run
# The job count comes from JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else the number of cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$jobs" "${targets[@]}"
