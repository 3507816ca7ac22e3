#!/usr/bin/env bash
# Renders the PNG icons from org.morvane.Morvane.svg (needs rsvg-convert, in
# librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "${size}x${size}/org.morvane.Morvane.png" org.morvane.Morvane.svg
done
