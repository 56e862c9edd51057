#!/usr/bin/env bash
# Sets up the machine and runs the two test passes:
#  - ThreadSanitizer: builds the tests labelled "tsan" (those of the areas
#    whose tests start threads, tests/CMakeLists.txt) and runs them;
#  - AddressSanitizer and UndefinedBehaviorSanitizer: builds everything
#    (the benchmarks too, built but not run, so that they keep compiling)
#    and runs every test.
# When the compiler cache answered the ThreadSanitizer build, the passes
# overlap: the ThreadSanitizer tests (which mostly wait on game time) run
# while the AddressSanitizer build compiles at a lower priority, and the
# AddressSanitizer tests start as soon as that build is done. On a cold
# cache the ThreadSanitizer tests run before the other build. Each pass's
# ctest output is kept in its build folder and printed whole when both are
# done, the ThreadSanitizer pass first, then the failed tests of both
# passes with their first failure lines (scripts/test-digest.sh); the
# output ends with one line that counts both passes ("total: N passed,
# N failed").
# QUARN_TSAN=0 skips the ThreadSanitizer pass; QUARN_JOBS sets the
# parallelism (default: all cores). Both builds compile their sources in
# batches (QUARN_UNITY, see docs/BUILD-SPEED.md) with line-table debug info, enough
# for sanitizer traces with file and line. Each "==" line shows the
# seconds since the script started.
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

# The compiles the cache could not answer so far, and those it answered
# ("-1 0" when it cannot tell).
cache_counts() {
  ccache --print-stats 2>/dev/null |
    awk '$1=="cache_miss"{m=$2} $1=="direct_cache_hit"||$1=="preprocessed_cache_hit"{h+=$2} END{print (m==""?-1:m), h+0}'
}

tsan_pid=""
tsan_log="$TSAN_BUILD/ctest-output.log"
tsan_rc="$TSAN_BUILD/ctest-exit-code"
overlap=0
if [ "${QUARN_TSAN:-1}" != 0 ]; then
  echo "== [${SECONDS}s] ThreadSanitizer pass (ctest -L tsan)"
  cmake -S . -B "$TSAN_BUILD" "${COMMON[@]}" -DQUARN_TSAN=ON -DQUARN_SANITIZE=OFF >/dev/null
  read -r misses0 hits0 < <(cache_counts)
  quarn_build cmake --build "$TSAN_BUILD" -j "$JOBS" --target quarn_tsan_tests
  read -r misses1 hits1 < <(cache_counts)
  # A build the cache answered (at most a tenth compiled) means a cheap
  # AddressSanitizer build too: the tests, not the compilers, are then the
  # long pole, and the ThreadSanitizer tests run beside that build. On a
  # cold cache they run first, alone: beside a full build they take no
  # less time in all and cost more CPU (see docs/BUILD-SPEED.md).
  if [ "$misses0" -ge 0 ] && [ "$misses1" -ge 0 ] && [ $((hits1 - hits0)) -gt 0 ] &&
     [ $(( (misses1 - misses0) * 10 )) -le $((hits1 - hits0)) ]; then
    overlap=1
  fi
  rm -f "$tsan_log" "$tsan_rc"
  if [ "$overlap" = 1 ]; then
    echo "== [${SECONDS}s] ThreadSanitizer tests started beside the other build; their output follows when both passes are done"
  else
    echo "== [${SECONDS}s] ThreadSanitizer tests started; their output follows when both passes are done"
  fi
  # In a process group of its own, so that the exit trap below stops all
  # of it; but in this session (job control, not setsid): where the kernel
  # groups the scheduling by session (autogroup), a session of its own
  # would take an equal share beside the build below, and the build's
  # lower priority would count for nothing against the tests.
  set -m
  TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" JOBS="$JOBS" \
    bash -c 'cd "$1" && { ctest -L tsan --output-on-failure -j "$JOBS" >ctest-output.log 2>&1; echo $? >ctest-exit-code; }' \
    tsan-tests "$TSAN_BUILD" &
  tsan_pid=$!
  set +m
fi

# Waits for the ThreadSanitizer tests and prints their output; returns
# their exit code (0 when the pass was skipped).
finish_tsan() {
  [ -n "$tsan_pid" ] || return 0
  wait "$tsan_pid" 2>/dev/null || true
  tsan_pid=""
  echo "== [${SECONDS}s] ThreadSanitizer tests"
  cat "$tsan_log" 2>/dev/null || echo "(no output: the pass did not run)"
  local rc
  rc=$(cat "$tsan_rc" 2>/dev/null || echo 1)
  return "$rc"
}
# A failed or interrupted script does not leave the ThreadSanitizer tests
# running behind it.
trap '[ -z "$tsan_pid" ] || kill -- -"$tsan_pid" 2>/dev/null || true' EXIT
if [ -n "$tsan_pid" ] && [ "$overlap" = 0 ]; then
  wait "$tsan_pid" || true
  echo "== [${SECONDS}s] ThreadSanitizer tests done"
fi

echo "== [${SECONDS}s] AddressSanitizer and UndefinedBehaviorSanitizer pass"
cmake -S . -B "$BUILD" "${COMMON[@]}" -DQUARN_SANITIZE=ON -DQUARN_TSAN=OFF -DQUARN_BENCH=ON >/dev/null
build_rc=0
# A log of an earlier run never stands for this one.
rm -f "$BUILD/ctest-output.log"
if [ "$overlap" = 1 ]; then
  # Below the tests' priority: the compilers take only the cores the
  # running tests leave idle.
  quarn_build nice -n 10 cmake --build "$BUILD" -j "$JOBS" || build_rc=$?
else
  quarn_build cmake --build "$BUILD" -j "$JOBS" || build_rc=$?
fi
asan_rc=0
if [ "$build_rc" = 0 ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  echo "== [${SECONDS}s] AddressSanitizer tests started"
  (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" >ctest-output.log 2>&1) || asan_rc=$?
  echo "== [${SECONDS}s] AddressSanitizer tests done"
fi

tsan_result=0
tsan_ran=0
[ -z "$tsan_pid" ] || tsan_ran=1
finish_tsan || tsan_result=$?
trap - EXIT
# The closing digest: the failed tests of both passes with their first
# failure lines, then one count of both passes, the output's last line.
digest=()
[ "$tsan_ran" = 0 ] || digest+=("ThreadSanitizer=$tsan_log")
digest+=("AddressSanitizer=$BUILD/ctest-output.log")
if [ "$build_rc" != 0 ]; then
  echo "== [${SECONDS}s] AddressSanitizer build failed (exit $build_rc)"
  bash scripts/test-digest.sh "${digest[@]}"
  exit "$build_rc"
fi
echo "== [${SECONDS}s] AddressSanitizer and UndefinedBehaviorSanitizer tests"
cat "$BUILD/ctest-output.log"
[ "$tsan_result" = 0 ] ||
  echo "== [${SECONDS}s] The ThreadSanitizer tests failed (exit $tsan_result): see their output above"
bash scripts/test-digest.sh "${digest[@]}"
[ "$tsan_result" = 0 ] || exit "$tsan_result"
exit "$asan_rc"
