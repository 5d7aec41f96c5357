#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG. The PNGs are kept in the repository, so that a
# build needs no renderer; run this after changing the SVG (needs rsvg-convert, Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
svg=internal.employee_records.StaffRecords.svg
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "${size}.png" "$svg"
done
