#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them all, or those matching $1.
# QUARN_JOBS sets the build's parallelism (default: all cores).
# `bench.sh load [SIZE...]` runs only the load benchmark: the built server
# on the sample world driven over the gate link, each size for
# QUARN_LOAD_SECONDS (default 30). A size N is N clients through four gates
# on the sample's map; N/G is N clients through G gates on a generated
# 400 x 400 map added to the run's world. Default: 200, 500, 1000 and
# 2000/8. A full run (no argument) ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
  echo "usage: scripts/bench.sh [FILTER] | load [N | N/G ...]"
  echo "  load N: N clients through 4 gates on the sample's map; N/G: N clients through G gates"
  echo "  on a generated 400 x 400 map (default sizes: 200 500 1000 2000/8)"
  exit 0
fi
bash scripts/setup.sh
. scripts/build-env.sh
BUILD=build/bench
cmake -S . -B "$BUILD" -G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=OFF -DQUARN_BENCH=ON >/dev/null
run_load() {
  local sizes=("$@")
  [ ${#sizes[@]} -gt 0 ] || sizes=(200 500 1000 2000/8)
  "$BUILD/bench/loadbench" --server "$BUILD/src/app/quarnserver" --sample sample \
    --seconds "${QUARN_LOAD_SECONDS:-30}" "${sizes[@]}"
}
if [ "${1:-}" = load ]; then
  shift
  quarn_build cmake --build "$BUILD" -j "${QUARN_JOBS:-$(nproc)}" --target loadbench quarnserver
  run_load "$@"
  exit
fi
quarn_build cmake --build "$BUILD" -j "${QUARN_JOBS:-$(nproc)}"
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" ${1:+--benchmark_filter="$1"}
done
if [ -z "${1:-}" ]; then
  run_load
fi
