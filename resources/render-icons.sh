#!/usr/bin/env bash
# Renders the program's icon, resources/suanpan.svg, to the PNGs of the
# hicolor sizes (resources/icons/SIZExSIZE/suanpan.png) and to the window's
# multi-size icon, resources/suanpan.ico. Run it after changing the SVG and
# commit what it writes. Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do
  mkdir -p "icons/${s}x${s}"
  rsvg-convert --width "$s" --height "$s" --output "icons/${s}x${s}/suanpan.png" suanpan.svg
done

# The window's icon: the small and large sizes a title bar, a task bar and a
# window switcher ask for, each rendered from the SVG at that size.
convert icons/{16x16,24x24,32x32,48x48,64x64,128x128}/suanpan.png \
  -strip suanpan.ico
