#!/usr/bin/env bash
# Formats the C++ sources of the whole tree with clang-format (.clang-format at the root).
#
#   scripts/format.sh           rewrites every file that differs
#   scripts/format.sh --check   changes nothing; lists the files that differ and fails if any
#
# Needs clang-format (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format.sh: clang-format nicht gefunden (scripts/setup.sh installiert es)" >&2
  exit 2
fi
if [ $# -gt 1 ] || { [ $# -eq 1 ] && [ "$1" != --check ]; }; then
  echo "Aufruf: scripts/format.sh [--check]" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # One run over every file; each place that differs is reported as "FILE:LINE:COLUMN: error: ...".
  status=0
  report=$("$format" --dry-run --Werror "${files[@]}" 2>&1) || status=$?
  mapfile -t differ < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
  if [ "$status" != 0 ] && [ ${#differ[@]} -eq 0 ]; then
    echo "$report" >&2
    echo "format.sh: clang-format ist gescheitert (Status $status)" >&2
    exit 2
  fi
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format.sh: nicht nach .clang-format formatiert (scripts/format.sh formatiert sie):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
  fi
  echo "format.sh: alle ${#files[@]} Quelldateien sind formatiert"
else
  "$format" -i "${files[@]}"
fi
