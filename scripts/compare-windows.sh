#!/usr/bin/env bash
# Runs every command of the Linux binary and of the Windows exe (under Wine) on the same
# copies of the demo layouts and compares, case by case, the layout bytes written, the
# exit status and both output streams (the exe writes CR LF line ends; they are read as
# LF); then the files the two demo makers write. Prints one line per case and fails when
# any case differs.
#   scripts/compare-windows.sh [LINUX_BUILD] [WINDOWS_BUILD]     (default: build build-win64)
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
win_build=${2:-build-win64}
lin=("$linux_build/nahtstein")
win=(cmake/wine-run.sh "$win_build/wine-prefix" "$win_build/nahtstein.exe")
host=examples/ubek

# One case per line: the layout to work on, then the command's words (ANLAGE stands for
# the working copy, DEMO2 for the second demo layout, ANLAGE.svg a picture beside it, ~ a
# blank inside a word).
cases=$(cat <<'CASES'
demo.anl   info ANLAGE
demo2.anl  info ANLAGE
demo.anl   verschieben ANLAGE
demo.anl   verschieben ANLAGE --gleise --immobilien --kameras --x 1,5 --y -0.29 --z 0.3
demo.anl   verschieben ANLAGE --gleise --immobilien --z-setzen 2
demo2.anl  verschieben ANLAGE --kameras --x -12.345 --y 7
demo.anl   loeschen ANLAGE --gleise --immobilien --rollmaterial --xmin 0 --xmax 10
demo.anl   loeschen ANLAGE --gleise --rest-loeschen --xmin -5 --xmax 5 --ymin -5 --ymax 5
demo.anl   loeschen ANLAGE --gleisstrang
demo.anl   loeschen ANLAGE --gleisstrang --marker vorwaerts --start 3 --ende 9
demo.anl   loeschen ANLAGE --gleisstrang --marker rueckwaerts --start 9 --ende 3
demo.anl   loeschen ANLAGE --gleisstrang --marker nur-ein-gleis --start 4
demo2.anl  loeschen ANLAGE --immobilien
demo.anl   verbinden ANLAGE --anlage2 DEMO2
demo.anl   verbinden ANLAGE --anlage2 DEMO2 --doppelte-immobilien-loeschen
demo.anl   verbinden ANLAGE --anlage2 DEMO2 --direkt
demo2.anl  verbinden ANLAGE --anlage2 DEMO2
demo.anl   bearbeiten ANLAGE --rampe --z1 0 --z2 1
demo.anl   bearbeiten ANLAGE --rampe --z1 0,5 --steigung 2
demo.anl   bearbeiten ANLAGE --parallelgleis --abstand 4.5 --weichen-loeschen
demo.anl   bearbeiten ANLAGE --parallelgleis --abstand -3 --umkehren
demo.anl   bearbeiten ANLAGE --strang-umkehren
demo.anl   bearbeiten ANLAGE --stil ganze-anlage --von-gleise --von-strassen --nach 2 --nicht-benoetigte-weichen-loeschen
demo.anl   bearbeiten ANLAGE --stil marker-benutzen --von-stil 001 --nach 0 --marker-aktion umwandeln
demo.anl   bearbeiten ANLAGE --gleisstile
demo.anl   bearbeiten ANLAGE --stile-in-anlage
demo.anl   konvertieren ANLAGE --nach immobilie
demo.anl   konvertieren ANLAGE --nach gleis --marker-benutzen
demo.anl   konvertieren ANLAGE --nach prellbock --prellbock Prellbock1
demo.anl   konvertieren ANLAGE --prellbock Holzprellbock
demo.anl   konvertieren ANLAGE --werte-aus-anlage 44
demo.anl   konvertieren ANLAGE --modelle
demo.anl   konvertieren ANLAGE --prellboecke
demo.anl   immobilien ANLAGE --einfuegen --neu Natur\Baum --x 10 --y 20 --z 2.5 --winkel 90
demo.anl   immobilien ANLAGE --aendern --immobilie natur\baum --x 10 --y 20 --winkel -37.5
demo.anl   immobilien ANLAGE --loeschen --immobilie Gebäude\Bahnhof
demo.anl   immobilien ANLAGE --doppelte-loeschen
demo.anl   immobilien ANLAGE --exakte-werte --immobilie Natur\Baum
demo.anl   immobilien ANLAGE --namen
demo.anl   rollmaterial ANLAGE --drehen --name V~100
demo.anl   rollmaterial ANLAGE --aendern --name V~100 --aus-anl-datei --neuer-name V~100~Ost --masse 80
demo.anl   rollmaterial ANLAGE --alle-aendern --rol-datei Wagen\Gueterwagen.rol --aus-rol-datei --neue-rol-datei Dampf\BR50.rol
demo.anl   rollmaterial ANLAGE --alle-loeschen --rol-datei wagen\gueterwagen.rol
demo.anl   rollmaterial ANLAGE --aus-rol-datei --rol-datei Elektro\E44.rol
demo.anl   rollmaterial ANLAGE --aus-anl-datei --name ET~420
demo.anl   rollmaterial ANLAGE --namen
demo.anl   rollmaterial ANLAGE --rol-dateien
demo.anl   verschieben ANLAGE --gleise --x 1x
demo.anl   verschieben ANLAGE --gleise --x ~+0,295e1~
demo.anl   rollmaterial ANLAGE --alle-aendern --rol-datei Wagen\Gueterwagen.rol --masse 40
demo.anl   konvertieren ANLAGE --prellbock Gibtsnicht
demo.anl   verschieben ANLAGE --immobilien --x 2 --keine-sicherung
demo.anl   rueckgaengig ANLAGE
demo.anl   verschieben ANLAGE --unbekannt
demo.anl   info ANLAGE/fehlt.anl
demo.anl   bild ANLAGE --svg ANLAGE.svg
demo.anl   bild ANLAGE --svg ANLAGE.svg --gleise --immobilien --rollmaterial --xmin 0 --xmax 10
demo.anl   bild ANLAGE --svg ANLAGE.svg --gleisstrang --marker vorwaerts --start 3 --ende 9
demo.anl   bild ANLAGE --svg ANLAGE.svg --anlage2 DEMO2
CASES
)

# Every command of the binary has its cases here: a new command needs its lines above.
for command in $("${lin[@]}" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }'); do
  if ! awk '{ print $2 }' <<<"$cases" | grep -qx "$command"; then
    echo "no comparison case for the command $command: add its lines to $0" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
count=0
while read -r layout words; do
  [ -n "$layout" ] || continue
  count=$((count + 1))
  for side in lin win; do
    mkdir -p "$work/$side"
    cp "examples/$layout" "$work/$side/anlage.anl"
    rm -f "$work/$side/anlage.anl.svg"
    cp examples/demo2.anl "$work/$side/demo2.anl"
  done
  run() {  # side, command...
    local side=$1
    shift
    local args=()
    for w in $words; do
      w=${w//ANLAGE/$work/$side/anlage.anl}
      w=${w//DEMO2/$work/$side/demo2.anl}
      args+=("${w//\~/ }")
    done
    set +e
    "$@" "${args[@]}" --ubek-dir "$host" >"$work/$side.out" 2>"$work/$side.err" </dev/null
    echo $? >"$work/$side.rc"
    set -e
    # Paths in messages name each side's own copy.
    sed -i "s#$work/$side/#WORK/#g; s/\r\$//" "$work/$side.out" "$work/$side.err"
  }
  run lin "${lin[@]}"
  run win "${win[@]}"
  what=""
  cmp -s "$work/lin/anlage.anl" "$work/win/anlage.anl" || what+=" layout"
  cmp -s "$work/lin.rc" "$work/win.rc" || what+=" exit"
  cmp -s "$work/lin.out" "$work/win.out" || what+=" stdout"
  cmp -s "$work/lin.err" "$work/win.err" || what+=" stderr"
  # A picture the command wrote (bild) must be the same too.
  if [ -e "$work/lin/anlage.anl.svg" ] || [ -e "$work/win/anlage.anl.svg" ]; then
    cmp -s "$work/lin/anlage.anl.svg" "$work/win/anlage.anl.svg" || what+=" picture"
  fi
  changed=same
  cmp -s "$work/lin/anlage.anl" "examples/$layout" || changed=changed
  if [ -n "$what" ]; then
    failed=$((failed + 1))
    echo "DIFFERENT ($what ): $layout $words"
    diff "$work/lin.out" "$work/win.out" | head -5 || true
    diff "$work/lin.err" "$work/win.err" | head -5 || true
  else
    echo "same (exit $(cat "$work/lin.rc"), layout $changed): $layout $words"
  fi
done <<<"$cases"
# The demo makers build their files with the tests' builders: both systems must write the
# same files.
for maker in make_demo_layout make_rol_files; do
  count=$((count + 1))
  "$linux_build/$maker" "$work/$maker-lin" >/dev/null
  cmake/wine-run.sh "$win_build/wine-prefix" "$win_build/$maker.exe" "$work/$maker-win" >/dev/null
  if diff -r "$work/$maker-lin" "$work/$maker-win" >/dev/null; then
    echo "same: $maker ($(find "$work/$maker-lin" -type f | wc -l) files)"
  else
    failed=$((failed + 1))
    echo "DIFFERENT: $maker"
  fi
done
echo "$((count - failed)) of $count cases give the same bytes on Linux and Windows"
[ "$failed" -eq 0 ]
