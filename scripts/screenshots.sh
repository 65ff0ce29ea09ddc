#!/usr/bin/env bash
# The screenshot gallery. Builds the client, then under Xvfb drives it against the
# local service with its demo data through every screen and dialog (the rows of
# tests/gallery/tst_gallery.cpp) and writes one PNG per screen into FOLDER
# (build/gallery unless given): 1280×800 at 100 % in FOLDER itself, and the same
# at 125 % and 200 % scaling and the window at its minimum size in subfolders.
# Usage: scripts/screenshots.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-build/gallery}")
scripts/install-dependencies.sh
scripts/build.sh

# subfolder, scale factor, window size
passes=(
    ". 1 1280x800"
    "scale-125 1.25 1280x800"
    "scale-200 2 1280x800"
    "minimum-size 1 minimum"
)
for pass in "${passes[@]}"; do
    read -r subfolder scale size <<<"$pass"
    out=$(realpath -m "$folder/$subfolder")
    mkdir -p "$out"
    rm -f "$out"/*.png
    TARNIX_GALLERY="$out" TARNIX_GALLERY_SIZE="$size" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 2880x1800x24" build/tests/tst_gallery -silent
    echo "$(find "$out" -maxdepth 1 -name '*.png' | wc -l) screens in $out"
done
