#!/usr/bin/env bash
# Sets up the machine, builds the server and starts it on its embedded
# defaults in a program directory made from sample/ (kept under build/;
# QUARN_PROGDIR names another).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/build-env.sh
BUILD=${QUARN_RUN_BUILD:-build/release}
# Batched with the compiled headers, as the test command builds (README.md,
# "Build speed"); both named, so that a build folder configured before
# keeps neither off from its cache.
cmake -S . -B "$BUILD" -G Ninja "${QUARN_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TESTS=OFF \
  -DQUARN_UNITY=ON -DQUARN_PCH=ON >/dev/null
quarn_build cmake --build "$BUILD" -j "${QUARN_JOBS:-$(nproc)}" --target quarnserver
PROGDIR=${QUARN_PROGDIR:-build/programdir}
# Sample files the program directory lacks, or still holds as they were
# copied, come from sample/; a file the operator or the server changed
# there is kept (scripts/sync-programdir.sh).
bash scripts/sync-programdir.sh sample "$PROGDIR"
# The settings hold the peers' secrets: readable by this user only (a
# checkout gives every file the same mode).
[ -f "$PROGDIR/Setup.json" ] && chmod 600 "$PROGDIR/Setup.json"
[ -f "$PROGDIR/!Setup.txt" ] && chmod 600 "$PROGDIR/!Setup.txt"
SERVER="$(cd "$BUILD" && pwd)/src/app/quarnserver"
cd "$PROGDIR"
exec "$SERVER" "$@"
