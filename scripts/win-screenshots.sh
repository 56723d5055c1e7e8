#!/bin/sh
# Writes docs/win-*.png, pictures of the Windows window under Wine, from a Windows build:
#   scripts/win-screenshots.sh [BUILD_DIR]     (default build-win64)
# Needs Xvfb and netpbm (bmptopnm, pnmtopng).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-win64}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
NAHTSTEIN_SCREENSHOT_DIR=$tmp sh cmake/wine-gui-run.sh "$build/wine-prefix-gui" \
  "$build/tests/nahtstein_win_tests.exe" --gtest_filter='WinScreenshots.*'
for bmp in "$tmp"/*.bmp; do
  name=$(basename "$bmp" .bmp)
  bmptopnm "$bmp" 2>/dev/null | pnmtopng -compression 9 > "docs/$name.png" 2>/dev/null
  echo "docs/$name.png"
done

# The command in a Wine console window: umlauts as the console shows them (needs xwd from
# x11-apps).
if command -v xwd >/dev/null 2>&1; then
  cp examples/demo.anl "$tmp/meine.anl"
  here=$(pwd)
  xvfb-run -a -s "-screen 0 760x420x24" sh -c '
    here=$1; tmp=$2; build=$3
    export WINEPREFIX="$here/$build/wine-prefix-console" WINEDEBUG=-all
    wineconsole cmd /k "cd /d Z:$here && $build\\nahtstein.exe info examples\\demo.anl --ubek-dir examples\\ubek && $build\\nahtstein.exe verschieben Z:$tmp\\meine.anl --ubek-dir examples\\ubek --gleise --x 1.5 && $build\\nahtstein.exe rueckgaengig Z:$tmp\\meine.anl" &
    sleep 15
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left 0 -top 0 -width 660 -height 420 | pnmtopng -compression 9 > "$here/docs/win-konsole.png" 2>/dev/null
    kill $! 2>/dev/null || true
    wineserver -k 2>/dev/null || true
  ' sh "$here" "$tmp" "$build" 2>/dev/null
  echo docs/win-konsole.png
fi
