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
