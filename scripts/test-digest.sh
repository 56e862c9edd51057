#!/usr/bin/env bash
# The end of the test command's output (scripts/test.sh): what failed, read
# from the ctest logs of the passes (ctest --output-on-failure), then one
# closing line that counts every pass together:
#   total: N passed, N failed
# For each failed ctest entry: its name and result, and for each GoogleTest
# test that failed in it the test's name and its first failure line with
# the two lines after it (a sanitizer report's first line counts as a
# failure line). An entry that stopped without a failed test (a crash, a
# sanitizer abort) names the test that was running and the first line that
# tells why, or its last lines.
# Usage: test-digest.sh LABEL=LOG [LABEL=LOG ...]; a missing log counts one
# failure (its pass did not run to the end).
set -uo pipefail

total_passed=0
total_failed=0
digest=""
for arg in "$@"; do
  label=${arg%%=*}
  log=${arg#*=}
  if [ ! -s "$log" ]; then
    digest+="[$label] no test output: the pass did not run to the end"$'\n'
    total_failed=$((total_failed + 1))
    continue
  fi
  # ctest's closing count: "97% tests passed, 1 tests failed out of 40".
  read -r failed out_of < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
  if [ -z "${out_of:-}" ]; then
    digest+="[$label] ctest did not end (no closing count in $log)"$'\n'
    total_failed=$((total_failed + 1))
  else
    total_passed=$((total_passed + out_of - failed))
    total_failed=$((total_failed + failed))
  fi
  digest+=$(awk -v label="$label" '
    function flush(   i, n) {
      if (entry == "") return
      print "[" label "] " entry
      n = 0
      for (i = 1; i <= nrec; ++i) {
        print "    " order[i] ": " first[order[i]]
        printf "%s", more[order[i]]
        ++n
      }
      for (i = 1; i <= nfailed; ++i)
        if (!(failedName[i] in first)) { print "    " failedName[i] ": (no failure line)"; ++n }
      if (n == 0) {
        print "    stopped" (running != "" ? " in " running : "") ": " (crash != "" ? crash : "(no failure line; its last lines follow)")
        if (crash == "") for (i = 1; i <= 3; ++i) if (tail[i] != "") print "      " tail[i]
      }
      entry = ""
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      if ($0 ~ /\*\*\*|Failed|Not Run|Timeout|Exception|SEGFAULT|Child aborted/) {
        entry = $0
        sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", entry)
        gsub(/ *\.\.+ */, " ", entry)
        sub(/ +[0-9.]+ sec$/, "", entry)
        running = ""; crash = ""; nfailed = 0; nrec = 0; follow = 0
        delete first; delete more; delete failedName; delete order; delete tail
      }
      next
    }
    /^[0-9]+% tests passed, / { flush(); next }
    entry == "" { next }
    {
      tail[1] = tail[2]; tail[2] = tail[3]; tail[3] = $0
      if (follow > 0) { more[following] = more[following] "      " $0 "\n"; --follow }
    }
    /^\[ RUN      \] / { running = $4; next }
    /^\[  FAILED  \] [^ ]+( \(|, where )/ { name = $4; sub(/,$/, "", name); failedName[++nfailed] = name; next }
    # A failure line of the running test (its first one is kept, with the
    # two lines after it); outside a test it names the whole program.
    /: Failure$|: error: |runtime error:|^==[0-9]+==ERROR: |^WARNING: ThreadSanitizer|^ERROR: [A-Za-z]*Sanitizer/ {
      who = running != "" ? running : "(outside a test)"
      if (!(who in first)) { first[who] = $0; more[who] = ""; order[++nrec] = who; follow = 2; following = who }
      next
    }
    /terminate called|Segmentation fault|SEGV|Aborted/ { if (crash == "") crash = $0 }
    END { flush() }
  ' "$log")
  [ -z "${digest##*$'\n'}" ] || digest+=$'\n'
done

if [ "$total_failed" -gt 0 ]; then
  echo "== Failed tests and their first failure lines"
  printf "%s" "$digest"
fi
echo "total: $total_passed passed, $total_failed failed"
