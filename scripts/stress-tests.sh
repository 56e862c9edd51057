#!/usr/bin/env bash
# Runs the threaded tests (the ThreadSanitizer build's "ctest -L tsan", as
# scripts/test.sh builds them in build/tsan) N times, each run beside a CPU
# load of as many busy processes as the machine has cores, and prints each
# failing test with the number of runs it failed in.
#   scripts/stress-tests.sh [N]      (default 20)
# A test that fails under load is a fault to find, never one to retry: the
# table names what to look at. A failure is a gtest case ("[  FAILED  ]"),
# a ThreadSanitizer report, or a test program that ended without naming a
# case (a crash or a time-out), named after its ctest entry.
# QUARN_JOBS sets ctest's parallelism (default: all cores); QUARN_STRESS_LOAD
# the number of busy processes (default: all cores, at most 64). Each run's
# ctest output is kept as build/tsan/stress-<i>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-20}
case "$RUNS" in
  '' | *[!0-9]*) echo "usage: $0 [runs]" >&2; exit 2 ;;
esac
. scripts/build-env.sh
ROOT=$(pwd -P)
CORES=$(nproc)
JOBS=${QUARN_JOBS:-$CORES}
LOAD=${QUARN_STRESS_LOAD:-$CORES}
[ "$LOAD" -le 64 ] || LOAD=64
TSAN_BUILD=${QUARN_TSAN_BUILD:-build/tsan}

echo "== [${SECONDS}s] building the threaded tests in $TSAN_BUILD"
cmake -S . -B "$TSAN_BUILD" -G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Debug -DQUARN_TESTS=ON \
  -DQUARN_UNITY=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DQUARN_TSAN=ON -DQUARN_SANITIZE=OFF >/dev/null
quarn_build cmake --build "$TSAN_BUILD" -j "$JOBS" --target quarn_tsan_tests

# The busy processes: started for each run, stopped after it and, whatever
# happens, when the script ends. Each also ends by itself after a bound, so
# that none can outlive a script killed without its trap.
busy_pids=()
stop_load() {
  local p
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  busy_pids=()
}
start_load() {
  local i
  for ((i = 0; i < LOAD; i++)); do
    timeout 3600 bash -c 'while :; do :; done' &
    busy_pids+=("$!")
  done
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# The failures of one run's output, one a line: a gtest case (program:case),
# a ThreadSanitizer report or a program that failed without naming a case.
failures_of() {
  awk '
    function flush() {
      if (cur != "" && !named) print cur ": " why
      cur = ""; named = 0
    }
    # ctest: "12/40 Test #7: engine.2 ......***Failed  3.2 sec" (or
    # "***Exception: SegFault", "***Timeout"); its output follows.
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      if ($0 ~ /\*\*\*/) {
        cur = $4
        why = $0; sub(/.*\*\*\*/, "", why); sub(/ +[0-9.]+ sec.*/, "", why)
      }
      next
    }
    cur != "" && /^\[  FAILED  \] [^ ,]+/ {
      name = $4; sub(/,$/, "", name)
      if (name ~ /\./) { print cur ": " name; named = 1 }
      next
    }
    cur != "" && /WARNING: ThreadSanitizer:/ {
      w = $0; sub(/.*WARNING: ThreadSanitizer: /, "", w); sub(/ \(pid=.*/, "", w)
      print cur ": ThreadSanitizer " w; named = 1
      next
    }
    /^The following tests FAILED:/ { flush() }
    END { flush() }
  ' "$1" | sort -u
}

declare -A count=()
failed_runs=0
for ((run = 1; run <= RUNS; run++)); do
  log="$TSAN_BUILD/stress-$run.log"
  start_load
  echo "== [${SECONDS}s] run $run of $RUNS beside $LOAD busy processes"
  rc=0
  (cd "$TSAN_BUILD" &&
    TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" \
      ctest -L tsan --output-on-failure -j "$JOBS" >"$(basename "$log")" 2>&1) || rc=$?
  stop_load
  mapfile -t found < <(failures_of "$log")
  if [ "$rc" != 0 ] && [ "${#found[@]}" = 0 ]; then found=("ctest: exit $rc (see $log)"); fi
  if [ "${#found[@]}" -gt 0 ]; then
    failed_runs=$((failed_runs + 1))
    for f in "${found[@]}"; do
      echo "   failed: $f"
      count["$f"]=$((${count["$f"]:-0} + 1))
    done
  fi
done

echo "== [${SECONDS}s] $RUNS runs, $failed_runs with failures"
if [ "${#count[@]}" -gt 0 ]; then
  printf '%6s  %s\n' runs test
  for f in "${!count[@]}"; do printf '%6d  %s\n' "${count[$f]}" "$f"; done | sort -k1,1nr -k2
  exit 1
fi
echo "no failure"
