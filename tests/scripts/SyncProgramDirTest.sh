#!/usr/bin/env bash
# The run command's program-directory rule (scripts/sync-programdir.sh):
# an operator's edit and a file the server wrote survive the next run, a new
# or changed sample file arrives where the program directory still holds the
# old copy, and files the sample does not hold are left alone.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SYNC="$ROOT/scripts/sync-programdir.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
S="$T/sample"
P="$T/prog dir"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
expect() {  # file, expected text (one line)
  local got="<missing>"
  [ ! -f "$P/$1" ] || IFS= read -r got <"$P/$1" || true
  [ "$got" = "$2" ] || fail "$1 holds '$got', expected '$2'"
}

mkdir -p "$S/Envir/Castle/0" "$S/Map"
echo "HumViewRange=8" >"$S/!Setup.txt"
echo '{"Web-Console":{"WebConsolePort":7100}}' >"$S/Setup.json"
echo "castle v1" >"$S/Envir/Castle/0/KorvathW.txt"
echo "npcs v1" >"$S/Envir/Npcs.txt"
echo "map v1" >"$S/Map/0.map"

# First run: everything arrives.
bash "$SYNC" "$S" "$P" >/dev/null
expect '!Setup.txt' "HumViewRange=8"
expect Envir/Npcs.txt "npcs v1"

# The operator edits two settings files, the server saves its castle and
# writes files of its own.
echo "HumViewRange=9" >"$P/!Setup.txt"
echo '{"Web-Console":{"WebConsolePort":0}}' >"$P/Setup.json"
echo "castle saved by the server" >"$P/Envir/Castle/0/KorvathW.txt"
mkdir -p "$P/Log"
echo "a log line" >"$P/Log/error_1.txt"
echo "token" >"$P/ConsoleToken.txt"

# The sample moves on: a changed file the operator never touched, a new
# file, and new versions of the files the operator and server changed.
echo "npcs v2" >"$S/Envir/Npcs.txt"
echo "notice" >"$S/Envir/New.txt"
echo "HumViewRange=10" >"$S/!Setup.txt"
echo "castle v2" >"$S/Envir/Castle/0/KorvathW.txt"

out=$(bash "$SYNC" "$S" "$P")
expect '!Setup.txt' "HumViewRange=9"
expect Setup.json '{"Web-Console":{"WebConsolePort":0}}'
expect Envir/Castle/0/KorvathW.txt "castle saved by the server"
expect Envir/Npcs.txt "npcs v2"
expect Envir/New.txt "notice"
expect Map/0.map "map v1"
expect Log/error_1.txt "a log line"
expect ConsoleToken.txt "token"
grep -q "kept $P/!Setup.txt" <<<"$out" || fail "no line says the edited !Setup.txt was kept: $out"
grep -q "kept $P/Envir/Npcs.txt" <<<"$out" && fail "the untouched Npcs.txt is reported as kept"

# A third run changes nothing, and a file the operator deletes comes back
# as the sample holds it.
rm "$P/Envir/Npcs.txt"
bash "$SYNC" "$S" "$P" >/dev/null
expect '!Setup.txt' "HumViewRange=9"
expect Envir/Castle/0/KorvathW.txt "castle saved by the server"
expect Envir/Npcs.txt "npcs v2"

# The operator goes back to the sample's version of a file: from then on it
# follows the sample again.
cp "$S/!Setup.txt" "$P/!Setup.txt"
bash "$SYNC" "$S" "$P" >/dev/null
echo "HumViewRange=11" >"$S/!Setup.txt"
bash "$SYNC" "$S" "$P" >/dev/null
expect '!Setup.txt' "HumViewRange=11"

# A program directory made by an older run command (no manifest): a file
# that differs from the sample is kept, an equal one is taken over.
rm "$P/.sample-manifest"
echo "edited before the manifest" >"$P/Map/0.map"
bash "$SYNC" "$S" "$P" >/dev/null
expect Map/0.map "edited before the manifest"
echo "npcs v3" >"$S/Envir/Npcs.txt"
bash "$SYNC" "$S" "$P" >/dev/null
expect Envir/Npcs.txt "npcs v3"

# The manifest is private and no temporary file is left behind.
[ "$(stat -c %a "$P/.sample-manifest")" = 600 ] || fail "manifest mode $(stat -c %a "$P/.sample-manifest")"
left=$(find "$P" -name '*.sample-new' -o -name '.sample-manifest.*')
[ -z "$left" ] || fail "left behind: $left"

if [ "$fails" -gt 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "program directory rule: all checks passed"
