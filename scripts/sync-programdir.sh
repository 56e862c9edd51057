#!/usr/bin/env bash
# Usage: sync-programdir.sh SAMPLE_DIR PROGRAM_DIR
#
# Brings the sample's files into the program directory without undoing
# what the operator or the server wrote there. For each file of the sample:
#   - missing in the program directory: copied;
#   - the same bytes there: nothing to do;
#   - there, still exactly the sample version copied last time: the new
#     sample version replaces it;
#   - there and changed since (an operator's edit, a file the server saves,
#     or a file of an older checkout we never copied): kept, and one line
#     says that the sample holds another version.
# What was copied is remembered in PROGRAM_DIR/.sample-manifest (one
# "sha256  path" line per sample file). Files of the program directory that
# the sample does not hold (logs, the database, the console token) are
# never touched.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 SAMPLE_DIR PROGRAM_DIR" >&2
  exit 2
fi
SAMPLE=$1
PROGDIR=$2
MANIFEST="$PROGDIR/.sample-manifest"
mkdir -p "$PROGDIR"

declare -A copied=()
if [ -f "$MANIFEST" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    copied["${line:66}"]=${line:0:64}
  done <"$MANIFEST"
fi

# The sums of the sample's files and of those the program directory has,
# each in one call (path -> sha256).
declare -A want=() have=()
files=()
while IFS= read -r -d '' f; do files+=("${f#./}"); done < <(cd "$SAMPLE" && find . -type f -print0 | LC_ALL=C sort -z)
sums() {  # DIR ARRAY-NAME: fills the array with the sums of the listed files present in DIR
  local dir=$1 line
  local -n into=$2
  local present=()
  for f in "${files[@]}"; do [ -f "$dir/$f" ] && present+=("$f"); done
  [ ${#present[@]} -gt 0 ] || return 0
  while IFS= read -r -d '' line; do
    into["${line:66}"]=${line:0:64}
  done < <(cd "$dir" && sha256sum --zero -- "${present[@]}")
}
sums "$SAMPLE" want
sums "$PROGDIR" have

next=$(mktemp "$PROGDIR/.sample-manifest.XXXXXX")
trap 'rm -f "$next"' EXIT
kept=0
for f in "${files[@]}"; do
  src="$SAMPLE/$f"
  dst="$PROGDIR/$f"
  new=${want[$f]}
  if [ -e "$dst" ]; then
    if [ "${have[$f]:-}" = "$new" ]; then
      printf '%s  %s\n' "$new" "$f" >>"$next"
      continue
    fi
    if [ "${have[$f]:-}" != "${copied[$f]:-}" ]; then
      # Changed here: keep it, and keep what we copied last (if anything).
      echo "kept $PROGDIR/$f: changed in the program directory (sample/$f differs)"
      kept=$((kept + 1))
      [ -z "${copied[$f]:-}" ] || printf '%s  %s\n' "${copied[$f]}" "$f" >>"$next"
      continue
    fi
  fi
  mkdir -p "$(dirname "$dst")"
  cp -p -- "$src" "$dst.sample-new"
  mv -f -- "$dst.sample-new" "$dst"
  printf '%s  %s\n' "$new" "$f" >>"$next"
done
chmod 600 "$next"
mv -f "$next" "$MANIFEST"
trap - EXIT
if [ "$kept" -gt 0 ]; then
  echo "($kept file(s) kept; delete one to take the sample's version at the next run)"
fi
