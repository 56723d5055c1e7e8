#!/usr/bin/env bash
# Writes the pictures of the packages in docs/:
#   docs/win-installer-art.png, docs/win-installer-auswahl.png, docs/win-installer-fertig.png
#       pages of the Windows installer under Wine (from build-win64, scripts/package.sh)
#   docs/handbuch.png
#       the handbook as F1 opens it from the Linux window, in the system's browser: the
#       window is $GUI (default build/nahtstein-gui; /usr/bin/nahtstein-gui of the package)
# Needs Xvfb, xdotool, netpbm, Wine and a browser for xdg-open (netsurf-gtk is small).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
prefix=$tmp/prefix
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
export DISPLAY=$display
sleep 1

# The screen without the black of the empty X display around the windows.
Shot() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcrop -black 2>/dev/null | pnmtopng -compression 9 >"$1"
  echo "$1"
}

# The installer in a fresh prefix, on a Wine desktop of the installer's size.
Win() { sh cmake/wine-run.sh "$prefix" "$@" >/dev/null 2>&1; }
Win reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
Win reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 600x480 /f
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
setup=$(ls build-win64/nahtstein-*-win64-setup.exe)
Win "$setup" &
sleep 6
xdotool key Return  # welcome -> for whom
sleep 2
Shot docs/win-installer-art.png
xdotool key Return  # -> components
sleep 2
Shot docs/win-installer-auswahl.png
xdotool key Return  # -> folder
sleep 2
xdotool key Return  # install -> finish
sleep 6
Shot docs/win-installer-fertig.png
xdotool key Escape
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

# F1 in the Linux window opens the handbook beside the program (build/handbuch) in the
# browser; the window is closed afterwards so that the browser's page is the picture.
layout=$tmp/meine.anl
cp examples/demo.anl "$layout"
BROWSER=netsurf-gtk "${GUI:-build/nahtstein-gui}" --ubek-dir examples/ubek "$layout" &
gui=$!
sleep 3
xdotool search --sync --name "UBEK Anlagen Nahtstein" windowfocus --sync key F1
sleep 8
kill $gui
sleep 1
browser=$(xdotool search --name "Handbuch" | head -1)
xdotool windowsize "$browser" 1100 900 windowmove "$browser" 0 0
sleep 2
Shot docs/handbuch.png
kill "$(xdotool getwindowpid "$browser")" 2>/dev/null || true
