#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the server need.
# Idempotent: packages already present are skipped; the package lists are
# refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev nlohmann-json3-dev libasio-dev libssl-dev
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc libsqliteodbc
  liblua5.3-dev lua5.3 lua-iconv
  libfreexl-dev python3-xlwt
  libcurl4-openssl-dev libcpp-httplib-dev
  clang libclang-rt-14-dev
  chromium
)

# One query for all of them (a query each took 10-20 s on a busy machine).
# It fails when one of them is not known at all: that one is missing.
installed=" $({ dpkg-query -W -f='${Package}=${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
  sed -n 's/=install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
