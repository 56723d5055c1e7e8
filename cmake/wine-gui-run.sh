#!/bin/sh
# Runs a Windows program that opens windows:  wine-gui-run.sh PREFIX PROGRAM [ARGS...]
#
# Under Wine (wine-run.sh, a prefix of its own) on a virtual X display of its own. The
# prefix shows every window inside one Wine desktop (1280x1024): without a window manager,
# Wine would wait for the X server on every top-level window that opens or closes. The
# prefix's Wine server is ended afterwards, so that no Wine process outlives the display.
set -e
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  prefix=$1; here=$2; shift 2
  if [ ! -e "$prefix/.nahtstein-desktop" ]; then
    sh "$here/wine-run.sh" "$prefix" reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f
    sh "$here/wine-run.sh" "$prefix" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 1280x1024 /f
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    touch "$prefix/.nahtstein-desktop"
  fi
  exec sh "$here/wine-run.sh" "$prefix" "$@"
' sh "$prefix" "$here" "$@" || status=$?
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
exit $status
