#!/usr/bin/env bash
# Sets everything up and opens the main sheet on a copy of the bundled demo layout, with
# the bundled demo host folder as UBEK installation. Without a display it shows what the
# command line does with the copy instead. The copy is removed when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp "${TMPDIR:-/tmp}/nahtstein-setup.XXXXXX")
echo "Richte ein und baue nach build/ (fehlende Pakete, dann das Programm; beim ersten Mal dauert das einige Minuten) ..."
if ! BUILD_DIR=build bash scripts/setup.sh >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "Einrichten oder Bauen ist fehlgeschlagen; das ganze Protokoll: $log" >&2
  exit 1
fi
rm -f "$log"
echo "Gebaut."
work=$(mktemp -d "${TMPDIR:-/tmp}/nahtstein-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
cp examples/demo.anl examples/demo2.anl "$work/"
echo "Demo-Anlage (eine Kopie, wird am Ende gelöscht): $work/demo.anl"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  echo "Öffne das Hauptfenster ..."
  build/nahtstein-gui --ubek-dir examples/ubek "$work/demo.anl"
  exit $?
fi
echo "Kein Bildschirm gefunden; das Hauptfenster braucht DISPLAY oder WAYLAND_DISPLAY (oder xvfb-run)."
echo "Stattdessen die Befehlszeile auf der Kopie:"
set -x
build/nahtstein info "$work/demo.anl" --ubek-dir examples/ubek
build/nahtstein verschieben "$work/demo.anl" --ubek-dir examples/ubek --gleise --immobilien --x 1,5
build/nahtstein info "$work/demo.anl" --ubek-dir examples/ubek
{ set +x; } 2>/dev/null
