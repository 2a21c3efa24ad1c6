#!/bin/sh
# Builds and runs the ZIP stand-in benchmark: ./run.sh [build directory] [repetitions]
set -e
build=${1:-"$(dirname "$0")/../../build"}
cmake --build "$build" --target pkzip pkunzip bench_standins_zip
exec "$build/bench/bench_standins_zip" "${TMPDIR:-/tmp}/bench-standins-zip" "${2:-3}"
