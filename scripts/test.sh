#!/usr/bin/env bash
# Sets up the machine and runs the two test passes:
#  - ThreadSanitizer: builds the tests labelled "tsan" (those of the areas
#    whose tests start threads, tests/CMakeLists.txt) and runs them;
#  - AddressSanitizer and UndefinedBehaviorSanitizer: builds everything
#    (the benchmarks too, built but not run, so that they keep compiling)
#    and runs every test (last, so that the output ends with the whole
#    suite's summary).
# QUARN_TSAN=0 skips the ThreadSanitizer pass; QUARN_JOBS sets the
# parallelism (default: all cores). Both builds compile their sources in
# batches (QUARN_UNITY, see README.md) with line-table debug info, enough
# for sanitizer traces with file and line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/build-env.sh
ROOT=$(pwd -P)
JOBS=${QUARN_JOBS:-$(nproc)}
BUILD=${QUARN_TEST_BUILD:-build/test}
TSAN_BUILD=${QUARN_TSAN_BUILD:-build/tsan}
COMMON=(-G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Debug -DQUARN_TESTS=ON -DQUARN_UNITY=ON
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1")

if [ "${QUARN_TSAN:-1}" != 0 ]; then
  echo "== ThreadSanitizer pass (ctest -L tsan)"
  cmake -S . -B "$TSAN_BUILD" "${COMMON[@]}" -DQUARN_TSAN=ON -DQUARN_SANITIZE=OFF >/dev/null
  cmake --build "$TSAN_BUILD" -j "$JOBS" --target quarn_tsan_tests
  (cd "$TSAN_BUILD" &&
   TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" \
     ctest -L tsan --output-on-failure -j "$JOBS")
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer pass"
cmake -S . -B "$BUILD" "${COMMON[@]}" -DQUARN_SANITIZE=ON -DQUARN_TSAN=OFF -DQUARN_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD" && ctest --output-on-failure -j "$JOBS"
