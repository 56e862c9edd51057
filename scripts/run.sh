#!/usr/bin/env bash
# Sets up the machine, builds the server and starts it on its embedded
# defaults in a program directory made from sample/ (kept under build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/build-env.sh
BUILD=${QUARN_RUN_BUILD:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target quarnserver
PROGDIR=${QUARN_PROGDIR:-build/programdir}
if [ ! -d "$PROGDIR" ]; then
  mkdir -p "$PROGDIR"
  cp -r sample/. "$PROGDIR"/
fi
cd "$PROGDIR"
exec "../../$BUILD/src/app/quarnserver" "$@"
