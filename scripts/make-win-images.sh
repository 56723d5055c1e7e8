#!/bin/sh
# Writes the pictures of the Windows window from the same artwork as the Qt window:
#   src/win/nahtstein.ico      the program icon (src/gui/icons/nahtstein.svg) in the sizes
#                              Windows asks for at 96 to 192 dpi
#   src/win/delete_inside.bmp, src/win/delete_outside.bmp
#                              the two modes of the Löschen page, on the dialog colour
# Needs rsvg-convert (librsvg2-bin), icotool (icoutils) and netpbm. Run it after changing
# an SVG and commit the results; the output is the same on every run.
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
small=""
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w $size -h $size -o "$tmp/$size.png" src/gui/icons/nahtstein.svg
  [ $size = 256 ] || small="$small $tmp/$size.png"
done
# The large size stays PNG-compressed inside the icon, the small ones are plain bitmaps.
# shellcheck disable=SC2086
icotool -c -o src/win/nahtstein.ico -r "$tmp/256.png" $small

for mode in inside outside; do
  rsvg-convert -b '#f0f0f0' -o "$tmp/$mode.png" src/gui/icons/delete_$mode.svg
  pngtopnm "$tmp/$mode.png" 2>/dev/null | ppmtobmp -bpp 24 > src/win/delete_$mode.bmp 2>/dev/null
done
