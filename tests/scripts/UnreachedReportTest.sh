#!/usr/bin/env bash
# The report step of the unreached check (scripts/unreached-report.py): from
# a link log of dropped sections and a tags file it prints the functions and
# the never overridden virtual functions that the kept list does not hold,
# and exits 1 while there is any.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
REPORT="$ROOT/scripts/unreached-report.py"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
has() {  # output, expected line (whole)
  grep -qxF -- "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"
}
lacks() {  # output, text that must not show
  ! grep -qF -- "$2" <<<"$1" || fail "'$2' shows in:"$'\n'"$1"
}

mkdir -p "$T/tree/src/foundation/wire" "$T/tree/src/world/maps" "$T/tree/src/engine/a" "$T/tree/src/engine/b"
touch "$T/tree/src/foundation/wire/Demo.cpp" "$T/tree/src/world/maps/Pool.cpp" \
      "$T/tree/src/engine/a/Same.cpp" "$T/tree/src/engine/b/Same.cpp"
lib="$T/build/src/foundation/libquarn_foundation.a"
cat >"$T/link.log" <<EOF
[1/2] Building CXX object src/app/CMakeFiles/quarnserver.dir/main.cpp.o
removing unused section /lib/x86_64-linux-gnu/Scrt1.o:(.text._ZN5quarn4Demo3RunEv)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4Demo3RunEv)
removing unused section $lib(Demo.cpp.o):(.text._ZNK5quarn4Demo4KeptEv)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4DemoC2Ev)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4DemoD2Ev)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4DemoaSERKS0_)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4DemodlEPv)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn12_GLOBAL__N_14HelpEi)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4FreeB5cxx11Ev)
removing unused section $lib(Demo.cpp.o):(.text._ZN5quarn4MakeIiEEvv)
removing unused section $lib(Demo.cpp.o):(.text._ZNSt6vectorIiSaIiEE9push_backEOi)
removing unused section $lib(Demo.cpp.o):(.rodata._ZN5quarn4Demo3RunEv)
removing unused section $T/build/src/world/libquarn_world_maps.a(Pool.cpp.o):(.text._ZN5quarn5TPoolIiE4LiveEv)
removing unused section $T/build/src/engine/libquarn_engine.a(Same.cpp.o):(.text._ZN5quarn4Same3OneEv)
[2/2] Linking CXX executable src/app/quarnserver
EOF
t=$'\t'
cat >"$T/tags" <<EOF
!_TAG_FILE_FORMAT	2	/extended format/
Hook	$T/tree/src/world/maps/Cell.h	/^  virtual void Hook();\$/;"	prototype	line:12	class:quarn::TCell	typeref:typename:void	properties:virtual
Filled	$T/tree/src/world/maps/Cell.h	/^  virtual int Filled() const { return 0; }\$/;"	function	line:13	class:quarn::TCell	typeref:typename:int	properties:const,virtual
Filled	$T/tree/src/world/maps/Mine.h	/^  int Filled() const override;\$/;"	prototype	line:20	class:quarn::TMine	typeref:typename:int	properties:const,override,virtual
Sealed	$T/tree/src/world/maps/Cell.h	/^  virtual void Sealed();\$/;"	prototype	line:14	class:quarn::TCell	typeref:typename:void	properties:virtual
Sealed	$T/tree/src/world/maps/Mine.h	/^  void Sealed() final;\$/;"	prototype	line:21	class:quarn::TMine	typeref:typename:void	properties:final,virtual
~TCell	$T/tree/src/world/maps/Cell.h	/^  virtual ~TCell();\$/;"	prototype	line:11	class:quarn::TCell	properties:virtual
Plain	$T/tree/src/world/maps/Cell.h	/^  void Plain();\$/;"	prototype	line:15	class:quarn::TCell	typeref:typename:void
Free	$T/tree/src/foundation/wire/Demo.h	/^  virtual void Free();\$/;"	prototype	line:7	properties:virtual
EOF

# Nothing kept: every entry shows, and the exit code says so.
: >"$T/none.txt"
rc=0
out=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/none.txt" --out "$T/out" 2>"$T/err") || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc with entries not kept, want 1"
has "$out" "fn${t}Demo::Run${t}src/foundation/wire/Demo.cpp${t}quarn::Demo::Run()"
has "$out" "fn${t}Demo::Kept${t}src/foundation/wire/Demo.cpp${t}quarn::Demo::Kept() const"
has "$out" "fn${t}{anon}::Help${t}src/foundation/wire/Demo.cpp${t}quarn::(anonymous namespace)::Help(int)"
has "$out" "fn${t}Free[abi:cxx11]${t}src/foundation/wire/Demo.cpp${t}quarn::Free[abi:cxx11]()"
has "$out" "fn${t}Make<int>${t}src/foundation/wire/Demo.cpp${t}void quarn::Make<int>()"
has "$out" "fn${t}TPool<int>::Live${t}src/world/maps/Pool.cpp${t}quarn::TPool<int>::Live()"
# Two sources of one area with one name: both are named.
has "$out" "fn${t}Same::One${t}src/engine/a/Same.cpp|src/engine/b/Same.cpp${t}quarn::Same::One()"
has "$out" "hook${t}TCell::Hook${t}src/world/maps/Cell.h:12"
has "$out" "hook${t}?::Free${t}src/foundation/wire/Demo.h:7"
# Constructors, destructors, operators, library templates, data and
# sections outside our libraries are not entries; nor are overridden or
# final virtual functions, destructors and plain members.
for gone in "Demo::Demo" "~Demo" "operator=" "delete" "vector" "TCell::Filled" "TCell::Sealed" "~TCell" "TCell::Plain"; do
  lacks "$out" "$gone"
done
[ "$(wc -l <<<"$out")" = 9 ] || fail "want 9 entries, got:"$'\n'"$out"
has "$(cat "$T/out/unreached-functions.tsv")" "Demo::Run${t}src/foundation/wire/Demo.cpp${t}quarn::Demo::Run()"
has "$(cat "$T/out/unoverridden-hooks.tsv")" "TCell::Hook${t}src/world/maps/Cell.h:12"

# A kept list with comments, blank lines and reasons: those entries go;
# a line without a reason keeps nothing and is named; a kept key no
# longer listed is named.
cat >"$T/kept.txt" <<EOF
# src/foundation
Demo::Run${t}a test seam
Demo::Kept${t}   

{anon}::Help${t}used by a test
Free[abi:cxx11]${t}entry point for the launcher
Make<int>${t}bench
Same::One${t}console page
# src/world
TPool<int>::Live${t}leak check of the tests
TCell::Hook${t}filled by a plug-in
?::Free${t}ctags sees no class
Gone::Away${t}was unreached once
EOF
rc=0
out=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/kept.txt" 2>"$T/err") || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc with one entry not kept, want 1"
[ "$out" = "fn${t}Demo::Kept${t}src/foundation/wire/Demo.cpp${t}quarn::Demo::Kept() const" ] ||
  fail "only the entry whose kept line has no reason should show, got:"$'\n'"$out"
grep -qF "kept.txt:3: a kept line is key<TAB>reason" "$T/err" || fail "the line without a reason is not named: $(cat "$T/err")"
grep -qxF "kept but no longer listed: Gone::Away" "$T/err" || fail "the stale kept key is not named: $(cat "$T/err")"

# All kept: nothing printed, exit code 0.
printf 'Demo::Kept\tread by the console\n' >>"$T/kept.txt"
rc=0
out=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/kept.txt" 2>"$T/err") || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc with every entry kept, want 0"
[ -z "$out" ] || fail "printed with every entry kept:"$'\n'"$out"

# A missing input is an error of its own, not an empty report.
rc=0
python3 "$REPORT" --root "$T/tree" --link-log "$T/nothing.log" --tags "$T/tags" --kept "$T/kept.txt" >/dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "exit code $rc for a missing link log, want 2"

if [ "$fails" != 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "unreached report: all checks passed"
