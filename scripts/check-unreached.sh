#!/usr/bin/env bash
# What the running server never reaches, less what docs/unreached-kept.txt
# keeps on purpose:
#  - functions of src/ that no path from quarnserver's main() refers to: the
#    server is built unoptimised without inlining, one section per function,
#    and the linker drops each section nothing kept refers to (a call, a
#    function pointer, a handler table or a vtable all keep a section); an
#    object file the link never takes in (nothing refers to anything in it)
#    drops nothing, so every function the libraries define and the program
#    lacks counts as well;
#  - virtual functions that nothing in src/ overrides (their base body is
#    the only one that ever runs).
# Usage: bash scripts/check-unreached.sh [BUILD_DIR]   (default /tmp/unreached-build)
# Prints one line per entry not kept (fn/hook, key, where, full name),
# exit code 1 when there is any; the last line sums up the counts (or says
# which step failed). The whole lists are left in BUILD_DIR. A key is the
# qualified name; for a name the server defines more than once (overloads)
# it carries the parameters as the first column prints them.
# A developer's tool, not a CI step: a full build of the server (about
# 45 CPU-minutes cold, incremental afterwards; QUARN_JOBS compiles at once).
# Kept lines are "key<TAB>reason", the key as the first column prints it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
out=${1:-/tmp/unreached-build}
cd "$root"
# The closing line, whatever the outcome: the report's counts, or the step
# that stopped the check.
step=setup
summed=
finish() {
  local rc=$?
  if [ -n "$summed" ]; then
    cat "$out/summary.txt"
  else
    echo "unreached check: no counts, the $step step failed (exit code $rc)"
  fi
}
trap finish EXIT
. scripts/build-env.sh
command -v ctags >/dev/null || { apt-get update -q >/dev/null && apt-get install -y -q universal-ctags >/dev/null; }
mkdir -p "$out"
out=$(cd "$out" && pwd -P)
rm -f "$out/summary.txt"
# A build folder configured from another checkout starts anew.
if [ -f "$out/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$out/CMakeCache.txt"; then
  rm -rf "${out:?}"/*
fi
step=configure
cmake -S . -B "$out" -G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DQUARN_TESTS=OFF -DQUARN_BENCH=OFF -DQUARN_UNITY=OFF -DQUARN_PCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="" \
  -DCMAKE_CXX_FLAGS="-O0 -fno-inline -g0 -ffunction-sections -fdata-sections" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,--gc-sections -Wl,--print-gc-sections" >"$out/configure.log" 2>&1 ||
  { echo "configure failed: see $out/configure.log" >&2; exit 2; }
step=build
# The link must run to print what it drops.
rm -f "$out/src/app/quarnserver"
quarn_build nice -n 10 cmake --build "$out" -j "${QUARN_JOBS:-$(nproc)}" --target quarnserver >"$out/link.log" 2>&1 ||
  { grep -m5 -E "error" "$out/link.log" >&2 || true; echo "build failed: see $out/link.log" >&2; exit 2; }
step=ctags
# The message classes' macro declares their GetClass override: ctags sees
# the override only when told what the macro holds.
ctags -R --languages=C++ --kinds-C++=fp --fields=+nKs --fields-C++=+{properties} \
  -D 'QUARN_MSG_CLASS(Cls,Base)=public: static const TMsgClass& StaticClass(); const TMsgClass& GetClass() const override;' \
  -o "$out/tags" src
step=report
rc=0
python3 scripts/unreached-report.py --root "$root" --link-log "$out/link.log" --tags "$out/tags" \
  --kept docs/unreached-kept.txt --out "$out" --libs "$out/src" --program "$out/src/app/quarnserver" \
  >"$out/report.txt" || rc=$?
# The report's own closing line comes last, from the exit trap.
grep -v '^unreached: ' "$out/report.txt" || true
[ -f "$out/summary.txt" ] && summed=1
exit "$rc"
