#!/usr/bin/env bash
# Plants small, plausible mistakes in src/ one at a time and checks that the core suite
# notices each: the mistake is applied as a literal replacement in one file, the core
# tests and the command are built, the core suite runs, and the file gets its content back
# (also on Ctrl+C or a failed build). One line per mistake, then a summary; the exit status
# is 1 when a mistake went unnoticed or could no longer be applied.
#
#   scripts/mutate.sh [NAME-REGEX]     only the mistakes whose name matches
#   BUILD_DIR=build (default), JOBS=4 (default), CTEST_ARGS="-LE gui" (default: every toolkit-free layer),
#   MUTATIONS=scripts/mutations.txt (default): the list of mistakes
#
# A mistake whose text no longer occurs exactly once in its file (the code changed) is
# reported as "veraltet" (stale) and left out.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
jobs=${JOBS:-4}
read -r -a ctest_args <<<"${CTEST_ARGS:--LE gui}"
filter=${1:-}
list=${MUTATIONS:-scripts/mutations.txt}

[ -f "$build/CMakeCache.txt" ] || { echo "mutate.sh: $build ist nicht eingerichtet (scripts/setup.sh)" >&2; exit 2; }
work=$(mktemp -d)
mutated="" mutated_name=""
restore() {
  if [ -n "$mutated" ]; then
    # Written anew rather than copied with its old time, so that the next build sees the
    # file as changed and does not keep the objects built from the mistake.
    cat "$work/original" >"$mutated"
    mutated=""
  fi
}
interrupted() {
  local file=$mutated
  restore
  echo >&2
  if [ -n "$file" ]; then
    echo "mutate.sh: abgebrochen; der Fehler $mutated_name ist aus $file zurückgenommen" >&2
  else
    echo "mutate.sh: abgebrochen" >&2
  fi
  exit 130
}
trap 'restore; rm -rf "$work"' EXIT
trap interrupted INT TERM

build_and_test() {
  cmake --build "$build" --target nahtstein_tests nahtstein -j "$jobs" </dev/null >"$work/build.log" 2>&1 || return 2
  ctest --test-dir "$build" "${ctest_args[@]}" -j "$jobs" --timeout 120 </dev/null >"$work/test.log" 2>&1 || return 1
  return 0
}

echo "mutate.sh: zuerst die Tests ohne Fehler"
build_and_test
case $? in
  2) echo "mutate.sh: schon ohne Fehler baut $build nicht: $(tail -1 "$work/build.log")" >&2; exit 2 ;;
  1) echo "mutate.sh: schon ohne Fehler schlagen Tests fehl:" >&2; grep -A50 "tests FAILED" "$work/test.log" >&2; exit 2 ;;
esac

caught=0 missed=0 nobuild=0 stale=0
run_one() {  # name, file, from, to, what
  local name=$1 file=$2 from=$3 to=$4 what=$5
  if [ -n "$filter" ] && ! [[ $name =~ $filter ]]; then return; fi
  if [ ! -f "$file" ]; then
    printf 'veraltet   %-28s %s (keine Datei %s)\n' "$name" "$what" "$file"
    stale=$((stale + 1))
    return
  fi
  cp "$file" "$work/original"
  local n
  n=$(FROM="$from" perl -0777 -ne 'my $c = () = /\Q$ENV{FROM}\E/g; print $c' "$file")
  if [ "$n" != 1 ]; then
    printf 'veraltet   %-28s %s (der Text steht %s-mal in %s)\n' "$name" "$what" "$n" "$file"
    stale=$((stale + 1))
    return
  fi
  mutated=$file
  mutated_name=$name
  FROM="$from" TO="$to" perl -0777 -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/' "$file"
  build_and_test
  local status=$?
  restore
  case $status in
    0)
      printf 'ÜBERSEHEN  %-28s %s\n' "$name" "$what"
      missed=$((missed + 1))
      ;;
    2)
      printf 'baut nicht %-28s %s\n' "$name" "$what"
      nobuild=$((nobuild + 1))
      ;;
    1)
      local failed count shown
      failed=$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
      count=$(printf '%s\n' "$failed" | grep -c .)
      shown=$(printf '%s\n' "$failed" | head -4 | paste -sd ' ' -)
      [ "$count" -gt 4 ] && shown="$shown ..."
      printf 'erkannt    %-28s %s; %s Test(s): %s\n' "$name" "$what" "$count" "$shown"
      caught=$((caught + 1))
      ;;
  esac
}

# Blocks: "== name: what", the file, then the text as lines "- ..." and its replacement as
# lines "+ ..." (taken literally after "- " and "+ "; a lone "+" line is an empty line, and
# as the only one removes the text). # starts a comment.
name="" what="" file="" from=() to=()
flush() {
  [ -z "$name" ] && return
  if [ -z "$file" ] || [ ${#from[@]} = 0 ] || [ ${#to[@]} = 0 ]; then
    echo "mutate.sh: $list: der Block $name ist unvollständig" >&2
    exit 2
  fi
  local f t
  f=$(printf '%s\n' "${from[@]}")
  t=$(printf '%s\n' "${to[@]}")
  run_one "$name" "$file" "$f" "$t" "$what"
  name="" file="" from=() to=()
}
while IFS= read -r line || [ -n "$line" ]; do
  case $line in
    '#'* | '') continue ;;
    '== '*)
      flush
      name=${line#== }
      what=${name#*: }
      name=${name%%:*}
      ;;
    '- '*) from+=("${line#- }") ;;
    '+ '* | '+')
      line=${line#+}
      to+=("${line# }")
      ;;
    *) file=$line ;;
  esac
done <"$list"
flush

echo "mutate.sh: $caught erkannt, $missed übersehen, $nobuild bauen nicht, $stale veraltet"
# The build folder is left built from the sources as they are.
cmake --build "$build" --target nahtstein_tests nahtstein -j "$jobs" </dev/null >/dev/null 2>&1 || true
[ "$missed" = 0 ] && [ "$stale" = 0 ]
