#!/usr/bin/env bash
# Kills every command that writes with kill -9 at random points: ROUNDS rounds, the commands
# in turn (each page's apply, the list export and import, rueckgaengig). After every kill
#   - the layout holds exactly the old or the new bytes (the new ones from an undisturbed run
#     of the same command on a copy), and an exported list its old or its new bytes;
#   - the history goes on from the version in place: rueckgaengig on a copy of the folder
#     succeeds and brings back the version before it (after an undo that went through,
#     wiederherstellen brings back the version it undid).
# After the last round, one complete save and export must leave no temporary file and no
# lock (they remove what the killed runs left).
#   scripts/crash-test.sh [ROUNDS]     (default 300; BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
build=${BUILD_DIR:-build}
cli=$build/nahtstein
host=examples/ubek
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() {
  echo "crash-test.sh: $*" >&2
  exit 1
}

# A layout large enough that a save takes a while (4 MB), with bridges for Konvertieren, and
# a small second layout for Verbinden.
"$build/tests/testkit/make_large_layout" "$work/start.anl" --elemente 30000 --bruecken
"$build/tests/testkit/make_large_layout" "$work/klein.anl" --elemente 10 --fahrzeuge 2 --fahrzeug-praefix Zug_
mkdir "$work/d" "$work/ref" "$work/probe" "$work/v"
layout=$work/d/gross.anl
cp "$work/start.anl" "$layout"

# The commands, ANLAGE and LISTE standing for the layout and the list in the folder they run
# in. Some change nothing after their first run (then the new bytes are the old ones).
commands=(
  "verschieben ANLAGE --gleise --x 1"
  "immobilien ANLAGE --liste-speichern LISTE"
  "rollmaterial ANLAGE --alle-aendern --rol-datei Wagen.rol --radstand 10 --ueberhang-vorne 2 --ueberhang-hinten 2 --masse MASSE --antrieb 0 --bremskraft 5 --reibung 1"
  "immobilien ANLAGE --liste-laden LISTE"
  "bearbeiten ANLAGE --rampe --z1 0 --z2 HOEHE --marker rueckwaerts --start 5000 --ende 100"
  "rueckgaengig ANLAGE"
  "konvertieren ANLAGE --nach gleis"
  "immobilien ANLAGE --aendern --immobilie Natur\\Baum --x 1 --y 1 --z HOEHE"
  "loeschen ANLAGE --immobilien --xmax 20"
  "verbinden ANLAGE --anlage2 $work/klein.anl --direkt"
)

# run DIR ROUND COMMAND: the command on DIR's layout and list, in the background; its pid in $pid.
run() {
  local dir=$1 round=$2 words=() w
  read -r -a words <<<"$3"
  local args=()
  for w in "${words[@]}"; do
    w=${w//ANLAGE/$dir/gross.anl}
    w=${w//LISTE/$dir/liste.txt}
    w=${w//MASSE/$((80 + round % 2))}
    w=${w//HOEHE/$((1 + round % 2))}
    args+=("$w")
  done
  if [ "${args[0]}" != rueckgaengig ]; then args+=(--ubek-dir "$host"); fi
  "$cli" "${args[@]}" >/dev/null 2>"$dir.fehler" &
  pid=$!
}

# copy FROM TO: the whole folder, our hidden files included.
copy() {
  rm -rf "$2"
  cp -a "$1" "$2"
}

# One save before the first round, so that there is a pair to undo from the start.
run "$work/d" 0 "${commands[0]}"
wait "$pid" || die "das erste Speichern ist fehlgeschlagen"
# The versions of the history as far as the rounds need them: v/N.anl the one after N steps,
# the layout holding v/$top.anl.
cp "$work/start.anl" "$work/v/0.anl"
cp "$layout" "$work/v/1.anl"
top=1
run "$work/d" 0 "${commands[1]}"
wait "$pid" || die "die erste Liste ist fehlgeschlagen"

kills=0 old=0 new=0 usable=0 most=0
for ((round = 1; round <= rounds; round++)); do
  command=${commands[$(((round - 1) % ${#commands[@]}))]}
  cp "$work/d/liste.txt" "$work/liste-alt.txt"
  # The new bytes: the same command, undisturbed, on a copy; its time sets the range of the
  # kill point (0 to 1.5 times as long).
  copy "$work/d" "$work/ref"
  start=$(date +%s%N)
  run "$work/ref" "$round" "$command"
  wait "$pid" || die "Runde $round: $command ist ungestört fehlgeschlagen: $(cat "$work/ref.fehler")"
  span_us=$((($(date +%s%N) - start) * 3 / 2000))

  run "$work/d" "$round" "$command"
  sleep "$(awk -v us=$((RANDOM * 32768 + RANDOM)) -v span="$span_us" 'BEGIN { printf "%.6f", (us % (span + 1)) / 1e6 }')"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kills=$((kills + 1))

  undo=0
  if [ "${command%% *}" = rueckgaengig ]; then undo=1; fi
  check=rueckgaengig
  if cmp -s "$layout" "$work/v/$top.anl"; then
    old=$((old + 1))
    expected=$work/v/$((top - 1)).anl
  elif cmp -s "$layout" "$work/ref/gross.anl"; then
    new=$((new + 1))
    expected=$work/v/$top.anl
    if [ "$undo" = 1 ]; then check=wiederherstellen; fi
  else
    die "Runde $round ($command): die Anlage hält weder die alten noch die neuen Bytes!"
  fi
  if ! cmp -s "$work/d/liste.txt" "$work/ref/liste.txt" && ! cmp -s "$work/d/liste.txt" "$work/liste-alt.txt"; then
    die "Runde $round ($command): die Liste hält weder die alten noch die neuen Bytes!"
  fi

  # Undo (or redo after an undo) on a copy must bring back the version next to the one in
  # place.
  copy "$work/d" "$work/probe"
  if "$cli" "$check" "$work/probe/gross.anl" >/dev/null 2>"$work/fehler.txt" &&
    cmp -s "$work/probe/gross.anl" "$expected"; then
    usable=$((usable + 1))
  else
    die "Runde $round ($command): $check nach dem Abbruch geht nicht: $(cat "$work/fehler.txt")"
  fi

  if cmp -s "$layout" "$work/ref/gross.anl" && ! cmp -s "$layout" "$work/v/$top.anl"; then
    if [ "$undo" = 1 ]; then
      top=$((top - 1))
    else
      top=$((top + 1))
      cp "$layout" "$work/v/$top.anl"
    fi
  fi
  left=$(find "$work/d" -name '.*.nahtstein-neu' | wc -l)
  if [ "$left" -gt "$most" ]; then most=$left; fi
done

run "$work/d" 0 "${commands[0]}"
wait "$pid" || die "das letzte Speichern ist fehlgeschlagen"
run "$work/d" 0 "${commands[1]}"
wait "$pid" || die "die letzte Liste ist fehlgeschlagen"
left=$(find "$work/d" \( -name '.*' -o -name verlauf.neu \) -type f | wc -l)
echo "$kills Abbrüche (kill -9): $old alt, $new neu; Rückgängig (Wiederherstellen) danach brauchbar: $usable von $kills;" \
  "höchstens $most liegengebliebene temporäre Dateien; nach dem letzten Speichern: $left"
if [ "$left" != 0 ]; then
  echo "Temporäre Dateien oder Sperre nach dem letzten Speichern übrig:" >&2
  find "$work/d" \( -name '.*' -o -name verlauf.neu \) -type f >&2
  exit 1
fi
