#!/usr/bin/env bash
# Sets everything up and opens the main sheet on a copy of the bundled demo layout, with
# the bundled demo host folder as UBEK installation. Without a display it shows what the
# command line does with the copy instead.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build bash scripts/setup.sh >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/nahtstein-demo.XXXXXX")
cp examples/demo.anl examples/demo2.anl "$work/"
echo "Demo-Anlage: $work/demo.anl"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec build/nahtstein-gui --ubek-dir examples/ubek "$work/demo.anl"
fi
echo "Kein Bildschirm gefunden; das Hauptfenster braucht DISPLAY oder WAYLAND_DISPLAY (oder xvfb-run)."
echo "Stattdessen die Befehlszeile auf der Kopie:"
set -x
build/nahtstein info "$work/demo.anl" --ubek-dir examples/ubek
build/nahtstein verschieben "$work/demo.anl" --ubek-dir examples/ubek --gleise --immobilien --x 1,5
build/nahtstein info "$work/demo.anl" --ubek-dir examples/ubek
