#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them all, or those matching $1.
# QUARN_JOBS sets the build's parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/build-env.sh
BUILD=build/bench
cmake -S . -B "$BUILD" -G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=OFF -DQUARN_BENCH=ON >/dev/null
quarn_build cmake --build "$BUILD" -j "${QUARN_JOBS:-$(nproc)}"
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" ${1:+--benchmark_filter="$1"}
done
