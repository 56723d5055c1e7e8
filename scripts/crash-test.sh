#!/usr/bin/env bash
# Kills saves of a large layout with kill -9 at random points, ROUNDS times. After every
# kill the layout must hold exactly the old or the new bytes; after the last, one complete
# save must leave no temporary file (it removes those the killed saves left) and no lock.
#   scripts/crash-test.sh [ROUNDS]     (default 300; BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
build=${BUILD_DIR:-build}
cli=$build/nahtstein
host=examples/ubek
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tests/testkit/make_large_layout" "$work/gross.anl"
save() { "$cli" verschieben "$1" --ubek-dir "$host" --gleise --x 1 >/dev/null 2>&1; }
next() { cp "$work/gross.anl" "$work/neu.anl" && save "$work/neu.anl"; }
cp "$work/gross.anl" "$work/alt.anl"
next

# One undisturbed save sets the range of the random kill points (0 to 1.5 times its time).
start=$(date +%s%N)
cp "$work/gross.anl" "$work/mass.anl"
save "$work/mass.anl"
span_us=$((($(date +%s%N) - start) * 3 / 2000))
rm -f "$work/mass.anl"

old=0 new=0 most=0
for ((round = 1; round <= rounds; round++)); do
  "$cli" verschieben "$work/gross.anl" --ubek-dir "$host" --gleise --x 1 >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v us=$((RANDOM * 32768 + RANDOM)) -v span="$span_us" 'BEGIN { printf "%.6f", (us % (span + 1)) / 1e6 }')"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s "$work/gross.anl" "$work/alt.anl"; then
    old=$((old + 1))
  elif cmp -s "$work/gross.anl" "$work/neu.anl"; then
    new=$((new + 1))
    mv "$work/neu.anl" "$work/alt.anl"
    next
  else
    echo "Runde $round: die Anlage hält weder die alten noch die neuen Bytes!" >&2
    exit 1
  fi
  left=$(find "$work" -name '.gross.anl.*.nahtstein-neu' | wc -l)
  if [ "$left" -gt "$most" ]; then most=$left; fi
done

save "$work/gross.anl"
left=$(find "$work" -name '.gross.anl.*' | wc -l)
echo "$rounds Runden: $old alt, $new neu, höchstens $most liegengebliebene temporäre Dateien; nach dem letzten Speichern: $left"
if [ "$left" != 0 ]; then
  echo "Temporäre Dateien oder Sperre nach dem letzten Speichern übrig:" >&2
  find "$work" -name '.gross.anl.*' >&2
  exit 1
fi
