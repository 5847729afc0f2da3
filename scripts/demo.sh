#!/usr/bin/env bash
# Builds the emulator and the add-in, then plays the demo drawing from Set Up to Delete: it prints
# what the user saw and the report of the listings left, and writes the sheet as SVG, the charts as
# CSV (the drafter's Export among them) and the drawing file under build/default/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kelmar holetable
out=build/default/demo
mkdir -p "$out"
rm -f "$out"/listing-*.csv "$out"/listing-*-changes.txt "$out"/PLATE_DRW-listing-*.csv
# The demo's folder is the host's working folder, where the drafter's Export writes its file.
root=$PWD
(cd "$out" && "$root/build/default/bin/kelmar" "$root/examples/demo.json" \
    --addin "$root/build/default/lib/holetable.so" --entry UsrHoleTable \
    --report --svg sheet.svg --csv . --drawing-out drawing.json "$@")
if command -v rsvg-convert >/dev/null; then rsvg-convert -o "$out/sheet.png" "$out/sheet.svg"; fi
echo
echo "The sheet:   $out/sheet.svg (open it in a web browser)$([ -f "$out/sheet.png" ] && echo ", and as a picture $out/sheet.png")"
echo "The charts:  $(ls "$out"/listing-*.csv | tr '\n' ' ')(kelmar --csv), $out/PLATE_DRW-listing-1-TOP.csv (the drafter's Export)"
echo "The changes: $out/listing-1-changes.txt (what Update showed)"
echo "The drawing: $out/drawing.json (go on from it: kelmar SCENARIO --drawing-in $out/drawing.json)"
