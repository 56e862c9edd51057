#!/usr/bin/env bash
# The test command's closing digest (scripts/test-digest.sh): from the two
# passes' ctest logs it names every failed test with its first failure line
# (a failed check, a crash, a sanitizer report, an entry without output)
# and ends the output with one count of both passes that CI reads.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIGEST="$ROOT/scripts/test-digest.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
has() {  # output, expected line (whole)
  grep -qxF -- "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"
}

cat >"$T/asan.log" <<'EOF'
Test project /somewhere/build/test
      Start  1: engine.0
      Start  2: engine.1
      Start  3: database
      Start  4: script
1/4 Test  #2: engine.1 .........................   Passed   12.34 sec
2/4 Test  #1: engine.0 .........................***Failed   45.67 sec
Running main() from gtest_main.cc
[==========] Running 2 tests from 1 test suite.
[ RUN      ] SampleWorldE2E.TheWarriorBlowFires
./tests/engine/SampleWorldKit.cpp:256: Failure
Failed
Step: the step to 25,20 was refused 20 times until the wait ran out
./tests/engine/SampleWorldE2ETest.cpp:777: Failure
Value of: Step(25, 20, 2)
[  FAILED  ] SampleWorldE2E.TheWarriorBlowFires (31000 ms)
[ RUN      ] SampleWorldE2E.AnotherOne
[       OK ] SampleWorldE2E.AnotherOne (10 ms)
[  FAILED  ] SampleWorldE2E.TheWarriorBlowFires
 1 FAILED TEST
3/4 Test  #3: database .........................***Exception: SegFault  3.21 sec
Running main() from gtest_main.cc
[ RUN      ] Backends/DbConfigWorker.TheCheck/0
AddressSanitizer:DEADLYSIGNAL
==123==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000
==123==The signal is caused by a READ memory access.
    #0 0x1 in quarn::TDbThread::OnRun() DbThread.cpp:210
4/4 Test  #4: script ...........................***Failed    2.00 sec
Running main() from gtest_main.cc
[ RUN      ] Backends/Loaders.Param/1
./tests/script/X.cpp:10: Failure
Expected equality
[  FAILED  ] Backends/Loaders.Param/1, where GetParam() = 1 (5 ms)

25% tests passed, 3 tests failed out of 4

Total Test time (real) =  46.00 sec

The following tests FAILED:
	  1 - engine.0 (Failed)
	  3 - database (SEGFAULT)
	  4 - script (Failed)
Errors while running CTest
EOF
cat >"$T/tsan.log" <<'EOF'
Test project /somewhere/build/tsan
1/2 Test  #1: foundation .......................   Passed    1.00 sec
2/2 Test  #2: world ............................***Failed    9.00 sec
Running main() from gtest_main.cc
[ RUN      ] Views.Crowd
==================
WARNING: ThreadSanitizer: data race (pid=77)
  Write of size 8 at 0x1 by thread T2:
    #0 quarn::Cell::Add() Cell.cpp:12
[       OK ] Views.Crowd (30 ms)
ThreadSanitizer: reported 1 warnings

50% tests passed, 1 tests failed out of 2

Total Test time (real) =   9.00 sec

The following tests FAILED:
	  2 - world (Failed)
Errors while running CTest
EOF

out=$(bash "$DIGEST" ThreadSanitizer="$T/tsan.log" AddressSanitizer="$T/asan.log")
has "$out" "== Failed tests and their first failure lines"
has "$out" "[AddressSanitizer] engine.0 ***Failed"
has "$out" "    SampleWorldE2E.TheWarriorBlowFires: ./tests/engine/SampleWorldKit.cpp:256: Failure"
has "$out" "      Step: the step to 25,20 was refused 20 times until the wait ran out"
has "$out" "    Backends/DbConfigWorker.TheCheck/0: ==123==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000"
has "$out" "    Backends/Loaders.Param/1: ./tests/script/X.cpp:10: Failure"
has "$out" "[ThreadSanitizer] world ***Failed"
has "$out" "    Views.Crowd: WARNING: ThreadSanitizer: data race (pid=77)"
# Only failures: the test that passed beside the failed one is not named.
grep -q "AnotherOne" <<<"$out" && fail "a passed test is named"
# The count of both passes closes the output.
[ "$(tail -n 1 <<<"$out")" = "total: 2 passed, 4 failed" ] || fail "last line: $(tail -n 1 <<<"$out")"

# A pass that left no log counts as a failure and says so; a clean run
# prints the count alone.
out=$(bash "$DIGEST" ThreadSanitizer="$T/none.log")
has "$out" "[ThreadSanitizer] no test output: the pass did not run to the end"
[ "$(tail -n 1 <<<"$out")" = "total: 0 passed, 1 failed" ] || fail "missing log: $(tail -n 1 <<<"$out")"
printf '1/1 Test  #1: a ...   Passed    1.00 sec\n\n100%% tests passed, 0 tests failed out of 1\n' >"$T/ok.log"
out=$(bash "$DIGEST" AddressSanitizer="$T/ok.log")
[ "$out" = "total: 1 passed, 0 failed" ] || fail "clean run printed: $out"

[ "$fails" = 0 ] || exit 1
echo "test digest: all checks passed"
