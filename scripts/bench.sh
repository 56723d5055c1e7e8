#!/usr/bin/env bash
# The speed table: every command of `nahtstein` on the largest layouts, each run a whole
# process, against a durable copy of the same layout (dd bs=1M conv=fsync into a temporary
# file, then mv over the target: the least that a safe save costs; with dd's 512-byte blocks
# the copy would spend most of its time in system calls) and against cp, with the peak
# memory of the command.
#
#   scripts/bench.sh [--klein] [--paare N]
#
# It builds a Release tree (build-bench, without the window and the tests) with the command,
# the large layout maker and bench/paired_runs, and makes the layouts in a temporary folder
# inside that tree: 65535 track elements, 65535 placed models and 10000 vehicles, once with
# short and once with long model names, once with bridges (for Konvertieren), and two halves
# for a join. Then, for each command:
#   1. one run on a fresh copy of its layout, which must succeed, change the layout (the
#      commands that write) and leave a layout that loads;
#   2. N rounds of paired_runs: the command, the durable copy and cp in turns after one
#      warm-up each; before every run of the command a fresh copy of the layout is put in
#      place and flushed (not timed), so that every run works on the same bytes;
#   3. the last timed run must have written the same bytes as the run in step 1.
# A command that fails stops the script with its messages and exit status 1. The table
# follows at the end, with the full command lines and what each one changed.
#
#   --klein        small layouts (2000 elements, 300 vehicles) and one round: a smoke run
#                  that only proves that every command succeeds and the table prints
#   --paare N      N rounds per command (default 9)
#   BUILD_DIR=dir  use this configured build tree (with the benchmarks, as by default)
#                  instead of the Release tree; the three programs are built in it if needed
#   JOBS=n         parallel build jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export LC_NUMERIC=C

die() {
  echo "bench.sh: $*" >&2
  exit 1
}

small=0
rounds=9
while [ $# -gt 0 ]; do
  case $1 in
    --klein) small=1 ;;
    --paare)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
        echo "bench.sh: --paare braucht eine Zahl ab 1" >&2
        exit 2
      fi
      rounds=$2
      shift
      ;;
    -h | --help)
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
      exit 0
      ;;
    *)
      echo "bench.sh: unbekannte Option: $1 (bench.sh --help)" >&2
      exit 2
      ;;
  esac
  shift
done
if [ "$small" = 1 ]; then rounds=1; fi

# --- Build -------------------------------------------------------------------------------
if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
  [ -f "$build/CMakeCache.txt" ] || die "BUILD_DIR=$build ist kein konfigurierter Build-Baum (cmake -S . -B $build)"
  grep -q '^NAHTSTEIN_BENCH:BOOL=ON' "$build/CMakeCache.txt" ||
    die "$build ist ohne die Benchmarks konfiguriert; cmake -S . -B $build -DNAHTSTEIN_BENCH=ON"
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
else
  build="build-bench"
  build_type=Release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNAHTSTEIN_GUI=OFF -DNAHTSTEIN_TESTS=OFF \
    -DNAHTSTEIN_BENCH=ON >/dev/null
fi
cmake --build "$build" --parallel "${JOBS:-4}" --target nahtstein make_large_layout paired_runs
cli=$build/nahtstein
maker=$build/tests/testkit/make_large_layout
paired=$build/bench/paired_runs
host=$root/examples/ubek
for p in "$cli" "$maker" "$paired"; do [ -x "$p" ] || die "$p fehlt nach dem Bauen"; done

work=$(mktemp -d "$build/bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Layouts -----------------------------------------------------------------------------
if [ "$small" = 1 ]; then
  full=(--elemente 2000 --fahrzeuge 300)
  half=(--elemente 1000 --fahrzeuge 150)
  elements=2000
  strand_start=1500
else
  full=(--fahrzeuge 10000)
  half=(--elemente 32767 --fahrzeuge 5000)
  elements=65535
  strand_start=5000
fi
echo "bench.sh: Anlagen in $work ..." >&2
"$maker" "$work/kurz.anl" "${full[@]}"
"$maker" "$work/lang.anl" "${full[@]}" --lange-namen
"$maker" "$work/bruecken.anl" "${full[@]}" --bruecken
"$maker" "$work/haelfte1.anl" "${half[@]}"
"$maker" "$work/haelfte2.anl" "${half[@]}" --fahrzeug-praefix Zug_

# Prints NUM/DEN with the given number of decimals, rounded (integers only, as bash has).
fixed() {
  local num=$1 den=$2 digits=$3 scale=1 i
  for ((i = 0; i < digits; i++)); do scale=$((scale * 10)); done
  local v=$(((num * scale * 2 + den) / (den * 2)))
  if [ "$digits" = 0 ]; then
    printf '%d' "$v"
  else
    printf '%d.%0*d' $((v / scale)) "$digits" $((v % scale))
  fi
}

# Runs a command once, keeps its standard output in $out; a failure stops the script.
checked() {
  local what=$1 rc=0
  shift
  out=$("$@" 2>"$work/fehler.txt") || rc=$?
  if [ "$rc" != 0 ]; then
    echo "bench.sh: $what ist fehlgeschlagen (Status $rc):" >&2
    printf ' ' >&2
    printf ' %q' "$@" >&2
    echo >&2
    cat "$work/fehler.txt" >&2
    [ -z "$out" ] || printf '%s\n' "$out" >&2
    exit 1
  fi
}

rows=()
commands=()
# measure LABEL LAYOUT_NAME LAYOUT_FILE NAHTSTEIN_ARGS... (the layout is passed as @ANLAGE@)
measure() {
  local label=$1 layout_name=$2 layout=$3
  shift 3
  local target=$work/arbeit.anl args=() a
  for a in "$@"; do args+=("${a//@ANLAGE@/$target}"); done
  local cmd=("$cli" "${args[@]}" --ubek-dir "$host")
  local writes=1
  [ "${args[0]}" = info ] && writes=0
  echo "bench.sh: $label ($layout_name) ..." >&2

  # 1. One checked run on a fresh copy.
  rm -f "$target" "$target.bak" "$target.bak.id"
  cp "$layout" "$target"
  checked "$label ($layout_name)" "${cmd[@]}"
  local said
  if [ "$writes" = 1 ]; then
    grep -qx 'Operation ausgeführt.' <<<"$out" || die "$label ($layout_name): keine Meldung \"Operation ausgeführt.\": $out"
    said=$(tail -n 1 <<<"$out")
    [ "$said" != "Keine Änderung." ] || die "$label ($layout_name) hat nichts geändert"
    ! cmp -s "$layout" "$target" || die "$label ($layout_name) hat die Anlage nicht geändert"
    checked "die geänderte Anlage von $label ($layout_name) zu laden" "$cli" info "$target" --ubek-dir "$host"
    cp "$target" "$work/erwartet.anl"
  else
    grep -qx "Gleise: $elements" <<<"$out" || die "$label ($layout_name): keine Zeile \"Gleise: $elements\": $out"
    said=$(grep -m1 '^Gleise: ' <<<"$out")
  fi
  # A join writes the two halves as one layout: its copies copy that layout.
  local reference=$layout
  if [ "${args[0]}" = verbinden ]; then reference=$work/erwartet.anl; fi
  local size
  size=$(stat -c %s "$reference")

  # 2. The paired runs.
  local setup=()
  if [ "$writes" = 1 ]; then
    # The copy is flushed, as a layout that a user opens lies on the disk. ($1 and $2 are
    # the shell's arguments, here and below.)
    # shellcheck disable=SC2016
    setup=(--vorher sh -c 'rm -f "$2.bak" "$2.bak.id" && cp "$1" "$2" && sync "$2"' sh "$layout" "$target")
  fi
  # shellcheck disable=SC2016
  local durable_copy=(sh -c 'dd if="$1" of="$2.neu" bs=1M conv=fsync status=none && mv "$2.neu" "$2"' sh
    "$reference" "$work/kopie.anl")
  # The same copy with dd's own 512-byte blocks, which spends more of its time in calls.
  # shellcheck disable=SC2016
  local plain_dd=(sh -c 'dd if="$1" of="$2.neu" conv=fsync status=none && mv "$2.neu" "$2"' sh
    "$reference" "$work/dd.anl")
  local numbers
  numbers=$("$paired" --paare "$rounds" --zahlen -- "${cmd[@]}" "${setup[@]}" --gegen "${durable_copy[@]}" \
    --gegen cp "$reference" "$work/cp.anl" --gegen "${plain_dd[@]}") ||
    die "$label ($layout_name): die Messung ist fehlgeschlagen"
  local ms kib per_copy per_cp per_dd
  read -r ms kib _ _ per_copy _ _ per_cp _ _ per_dd <<<"$numbers"

  # 3. The last timed run gave the bytes of the checked one.
  if [ "$writes" = 1 ]; then
    cmp -s "$target" "$work/erwartet.anl" || die "$label ($layout_name): der letzte gemessene Lauf schrieb andere Bytes"
  else
    cmp -s "$target" "$layout" || die "$label ($layout_name) hat die Anlage verändert"
  fi

  local bytes=$((kib * 1024))
  rows+=("$(printf '%-34s %-9s %6s %9.1f %8.2f %6.2f %6.2f %9s %7s' "$label" "$layout_name" \
    "$(fixed "$size" 1000000 1)" "$ms" "$per_copy" "$per_dd" "$per_cp" "$(fixed "$bytes" 1000000 1)" \
    "$(fixed "$bytes" "$size" 2)")")
  local shown
  shown=$(printf ' %q' "${cmd[@]}")
  shown=${shown//$work/\$ANLAGEN}
  commands+=("$label ($layout_name):${shown//$root\//} -> $said")
}

box_max=1280
measure "info" kurz "$work/kurz.anl" info @ANLAGE@
measure "info" lang "$work/lang.anl" info @ANLAGE@
measure "verschieben" kurz "$work/kurz.anl" verschieben @ANLAGE@ --gleise --immobilien --x 1
measure "verschieben" lang "$work/lang.anl" verschieben @ANLAGE@ --gleise --immobilien --x 1
measure "verschieben --keine-sicherung" kurz "$work/kurz.anl" \
  verschieben @ANLAGE@ --gleise --immobilien --x 1 --keine-sicherung
measure "loeschen Bereich" kurz "$work/kurz.anl" \
  loeschen @ANLAGE@ --gleise --immobilien --rollmaterial --xmax "$box_max"
measure "loeschen --gleisstrang" kurz "$work/kurz.anl" \
  loeschen @ANLAGE@ --gleisstrang --marker rueckwaerts --start "$strand_start" --ende 100
measure "verbinden --direkt" Haelften "$work/haelfte1.anl" \
  verbinden @ANLAGE@ --anlage2 "$work/haelfte2.anl" --direkt
measure "rollmaterial --alle-aendern" kurz "$work/kurz.anl" \
  rollmaterial @ANLAGE@ --alle-aendern --rol-datei Wagen.rol --radstand 10 --ueberhang-vorne 2 \
  --ueberhang-hinten 2 --masse 80 --antrieb 0 --bremskraft 5 --reibung 1
measure "immobilien --aendern (alle)" kurz "$work/kurz.anl" \
  immobilien @ANLAGE@ --aendern --immobilie 'Natur\Baum' --neu 'Natur\Busch'
measure "konvertieren --nach gleis" Bruecken "$work/bruecken.anl" konvertieren @ANLAGE@ --nach gleis
measure "bearbeiten --rampe" kurz "$work/kurz.anl" \
  bearbeiten @ANLAGE@ --rampe --z1 0 --z2 1 --marker rueckwaerts --start "$strand_start" --ende 100

# --- The table ---------------------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
if revision=$(git rev-parse --short HEAD 2>/dev/null); then
  git diff --quiet HEAD 2>/dev/null || revision+=" mit Änderungen"
else
  revision="(ohne git)"
fi
echo
echo "Nahtstein $revision, $build_type ($build), $(date -u '+%Y-%m-%d %H:%M UTC'), ${cpu:-$(uname -m)}, $(nproc) Kerne"
echo "$rounds Runde(n) je Befehl$([ "$small" = 1 ] && echo ', kleine Anlagen (--klein): die Zeiten sagen nichts')"
echo
echo "Befehl                             Anlage        MB   Zeit ms  × Kopie   × dd   × cp  Spitze MB × Datei"
for row in "${rows[@]}"; do echo "$row"; done
echo
echo "Zeit: Median der Laufzeiten. × Kopie, × dd, × cp: Median der Quotienten je Runde gegen eine dauerhafte"
echo "Kopie derselben Anlage (dd bs=1M conv=fsync in eine temporäre Datei, dann mv über das Ziel), dieselbe"
echo "Kopie mit dd in seinen eigenen 512-Byte-Blöcken (dd conv=fsync) und gegen cp."
echo "Spitze: der höchste belegte Speicher (ru_maxrss) der Läufe; × Datei: als Vielfaches der Dateigröße."
echo "Bei verbinden ist die Anlage die verbundene (beide Hälften). Anlagen: kurz/lang = kurze/lange"
echo "Immobiliennamen, Bruecken = mit einer Brücke je 100 Gleise; \$ANLAGEN ist ein temporärer Ordner."
echo
echo "Befehle:"
for c in "${commands[@]}"; do echo "  $c"; done
