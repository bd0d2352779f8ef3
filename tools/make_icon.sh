#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: make_icon.sh
# Draws the icon, data/quorvane.svg, at every size the programs and desktops pick from, each
# image from the drawing at its own size (rsvg-convert), into data/icons/NxN/quorvane.png; and
# packs the sizes Windows picks from at 100 % to 300 % scaling into src/app/quorvane.ico (the
# 256-pixel image as PNG, the others as 32-bit bitmaps, as ImageMagick writes them). Run it
# after a change to the drawing and commit what it writes; the build takes the files as they
# are, and a test holds the .ico's images to the PNGs.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quorvane_install_packages librsvg2-bin imagemagick
cd "$QUORVANE_ROOT"
for size in 16 20 24 32 40 48 64 128 256; do
  mkdir -p "data/icons/${size}x$size"
  rsvg-convert -w "$size" -h "$size" data/quorvane.svg -o "data/icons/${size}x$size/quorvane.png"
done
# Largest first, as Windows' own icons list them; no time stamps, so that the file is the same
# whenever it is made.
images=()
for size in 256 64 48 40 32 24 20 16; do images+=("data/icons/${size}x$size/quorvane.png"); done
/usr/bin/convert "${images[@]}" -define png:exclude-chunk=date,time src/app/quorvane.ico
