#!/usr/bin/env bash
# The report step of the unreached check (scripts/unreached-report.py): from
# a link log of dropped sections and a tags file it prints the functions and
# the never overridden virtual functions that the kept list does not hold,
# and exits 1 while there is any; its last line sums the counts up. With the
# libraries and the program it keys overloads by their parameters and counts
# the functions of object files the link never took in.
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
all=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/none.txt" --out "$T/out" 2>"$T/err") || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc with entries not kept, want 1"
# The closing line sums up: 9 keys (7 functions, 2 hooks), none kept.
[ "$(tail -n 1 <<<"$all")" = "unreached: 9 (7 functions, 2 hooks nothing overrides); kept: 0; not kept: 9; kept lines no longer listed: 0" ] ||
  fail "closing line: $(tail -n 1 <<<"$all")"
grep -qxF "$(tail -n 1 <<<"$all")" "$T/out/summary.txt" || fail "the summary file does not hold the closing line"
out=$(head -n -1 <<<"$all")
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
all=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/kept.txt" 2>"$T/err") || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc with one entry not kept, want 1"
out=$(head -n -1 <<<"$all")
[ "$(tail -n 1 <<<"$all")" = "unreached: 9 (7 functions, 2 hooks nothing overrides); kept: 8; not kept: 1; kept lines no longer listed: 1" ] ||
  fail "closing line: $(tail -n 1 <<<"$all")"
[ "$out" = "fn${t}Demo::Kept${t}src/foundation/wire/Demo.cpp${t}quarn::Demo::Kept() const" ] ||
  fail "only the entry whose kept line has no reason should show, got:"$'\n'"$out"
grep -qF "kept.txt:3: a kept line is key<TAB>reason" "$T/err" || fail "the line without a reason is not named: $(cat "$T/err")"
grep -qxF "kept but no longer listed: Gone::Away" "$T/err" || fail "the stale kept key is not named: $(cat "$T/err")"

# All kept: nothing printed, exit code 0.
printf 'Demo::Kept\tread by the console\n' >>"$T/kept.txt"
rc=0
out=$(python3 "$REPORT" --root "$T/tree" --link-log "$T/link.log" --tags "$T/tags" --kept "$T/kept.txt" 2>"$T/err") || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc with every entry kept, want 0"
[ "$out" = "unreached: 9 (7 functions, 2 hooks nothing overrides); kept: 9; not kept: 0; kept lines no longer listed: 1" ] ||
  fail "printed more than the closing line with every entry kept:"$'\n'"$out"

# A missing input is an error of its own, not an empty report.
rc=0
python3 "$REPORT" --root "$T/tree" --link-log "$T/nothing.log" --tags "$T/tags" --kept "$T/kept.txt" >/dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "exit code $rc for a missing link log, want 2"

# Overloads and object files the link never takes in, from a real build: a
# library with an overloaded name (one form called, one not), a function
# called and one not, and a file nothing refers to, which the link leaves
# out whole.
CXX=${CXX:-c++}
if command -v "$CXX" >/dev/null && command -v nm >/dev/null; then
  mkdir -p "$T/real/tree/src/demo" "$T/real/build/src/demo"
  cat >"$T/real/tree/src/demo/Over.cpp" <<'EOF'
namespace quarn {
int Pick(int n) { return n + 1; }
int Pick(double d) { return static_cast<int>(d) + 2; }
int Used() { return 3; }
int Unused() { return 4; }
}  // namespace quarn
EOF
  cat >"$T/real/tree/src/demo/Lonely.cpp" <<'EOF'
namespace quarn {
int Lonely() { return 5; }
}  // namespace quarn
EOF
  cat >"$T/real/main.cpp" <<'EOF'
namespace quarn { int Pick(int); int Used(); }
int main() { return quarn::Pick(1) + quarn::Used() == 5 ? 0 : 1; }
EOF
  b="$T/real/build/src/demo"
  if "$CXX" -O0 -ffunction-sections -c "$T/real/tree/src/demo/Over.cpp" -o "$b/Over.cpp.o" &&
     "$CXX" -O0 -ffunction-sections -c "$T/real/tree/src/demo/Lonely.cpp" -o "$b/Lonely.cpp.o" &&
     ar rcs "$b/libquarn_demo.a" "$b/Over.cpp.o" "$b/Lonely.cpp.o" &&
     "$CXX" -O0 "$T/real/main.cpp" "$b/libquarn_demo.a" -o "$T/real/prog" \
       -Wl,--gc-sections -Wl,--print-gc-sections >"$T/real/link.log" 2>&1; then
    : >"$T/real/tags"
    rc=0
    all=$(python3 "$REPORT" --root "$T/real/tree" --link-log "$T/real/link.log" --tags "$T/real/tags" \
      --kept "$T/none.txt" --libs "$T/real/build" --program "$T/real/prog" 2>"$T/err") || rc=$?
    [ "$rc" = 1 ] || fail "exit code $rc for the real build, want 1: $(cat "$T/err")"
    has "$all" "fn${t}Pick(double)${t}src/demo/Over.cpp${t}quarn::Pick(double)"
    has "$all" "fn${t}Unused${t}src/demo/Over.cpp${t}quarn::Unused()"
    has "$all" "fn${t}Lonely${t}src/demo/Lonely.cpp${t}quarn::Lonely()"
    lacks "$all" "quarn::Pick(int)"
    lacks "$all" "quarn::Used()"
    [ "$(tail -n 1 <<<"$all")" = "unreached: 3 (3 functions, 0 hooks nothing overrides); kept: 0; not kept: 3; kept lines no longer listed: 0" ] ||
      fail "closing line of the real build: $(tail -n 1 <<<"$all")"
    # A kept key without the parameters no longer stands for an overload.
    printf 'Pick\tboth forms\nUnused\ta test seam\nLonely\ta test seam\n' >"$T/real/kept.txt"
    rc=0
    all=$(python3 "$REPORT" --root "$T/real/tree" --link-log "$T/real/link.log" --tags "$T/real/tags" \
      --kept "$T/real/kept.txt" --libs "$T/real/build" --program "$T/real/prog" 2>"$T/err") || rc=$?
    [ "$rc" = 1 ] || fail "exit code $rc with the overload kept by its bare name, want 1"
    has "$all" "fn${t}Pick(double)${t}src/demo/Over.cpp${t}quarn::Pick(double)"
    grep -qxF "kept but no longer listed: Pick" "$T/err" || fail "the bare overload key is not named stale: $(cat "$T/err")"
  else
    fail "the real build for the overload checks failed: $(cat "$T/real/link.log")"
  fi
else
  echo "no $CXX or nm: the real-build checks are skipped"
fi

if [ "$fails" != 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "unreached report: all checks passed"
