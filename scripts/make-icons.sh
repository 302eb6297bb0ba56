#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG source (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so building needs no SVG renderer; run this again after
# changing packaging/icons/kontrolnik.svg.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" kontrolnik.svg -o "hicolor/${size}x${size}/apps/kontrolnik.png"
  echo "hicolor/${size}x${size}/apps/kontrolnik.png"
done
