#!/usr/bin/env bash
# Builds the whole tree (libraries, server, tests, benchmarks) plainly:
# one compile per source, no batches, no precompiled headers, once with
# g++ and once with clang. The batched builds of CI and of the run command
# hide a source that leans on what its batch or the compiled header
# brought in (a missing #include); this build does not. Not run by CI:
# run it before resolving an issue that adds many files.
#
#   scripts/check-plain-build.sh [gcc|clang]...   (default: both)
#
# Build folders build/plain-gcc and build/plain-clang (kept, so that a
# second run compiles only what changed). The compiles run at low priority
# (nice 15), QUARN_JOBS at a time (default 4): the machine is shared. They
# are at -O0 without debug info: the check is that every source compiles
# and every program links with either compiler, under the warnings the
# tree makes errors (QUARN_WARNINGS, CMakeLists.txt). Every error is shown
# (the build goes on past a failed source); the exit code is non-zero when
# either build failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/build-env.sh
JOBS=${QUARN_JOBS:-4}
compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(gcc clang)
failed=()
for cc in "${compilers[@]}"; do
  case "$cc" in
    gcc) c=$(command -v gcc) cxx=$(command -v g++) ;;
    clang) c=$(command -v clang) cxx=$(command -v clang++) ;;
    *) echo "unknown compiler '$cc' (gcc or clang)" >&2; exit 2 ;;
  esac
  build="build/plain-$cc"
  echo "== [${SECONDS}s] plain build with $cxx in $build"
  if ! CC="$c" CXX="$cxx" cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER="$c" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
        -DQUARN_UNITY=OFF -DQUARN_PCH=OFF -DQUARN_TESTS=ON -DQUARN_BENCH=ON \
        -DQUARN_SANITIZE=OFF -DQUARN_TSAN=OFF >/dev/null; then
    failed+=("$cc (configure)")
    continue
  fi
  if ! quarn_build nice -n 15 cmake --build "$build" -j "$JOBS" -- -k 0; then
    failed+=("$cc")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== [${SECONDS}s] plain build failed: ${failed[*]}"
  exit 1
fi
echo "== [${SECONDS}s] plain builds passed: ${compilers[*]}"
