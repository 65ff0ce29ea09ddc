#!/usr/bin/env bash
# The screenshot gallery. Builds the client, then under Xvfb drives it against the
# local service with its demo data through every screen and dialog (the rows of
# tests/gallery/tst_gallery.cpp) and writes one PNG per screen into FOLDER
# (build/gallery unless given): 1280×800 at 100 % in FOLDER itself, and the same
# at 125 % and 200 % scaling and the window at its minimum size in subfolders.
# With --windows, the same screens of the cross-built Windows client under Wine and
# Xvfb, at 1280×800 and 100 %, into FOLDER (build-windows-tests/gallery unless given).
# Usage: scripts/screenshots.sh [FOLDER]
#        scripts/screenshots.sh --windows [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [[ ${1:-} == --windows ]]; then
    folder=$(realpath -m "${2:-build-windows-tests/gallery}")
    # The Windows program draws on an X display through Wine: one for the whole run.
    [[ -n ${DISPLAY:-} ]] || exec xvfb-run -a -s "-screen 0 2880x1800x24" "$0" "$@"
    scripts/windows/install-packages.sh wine wine64 openssh-server
    scripts/build-windows.sh
    sdk=$(scripts/build-windows.sh --print-sdk)
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    source scripts/windows/wine-session.sh
    build_cross_tests tst_gallery
    start_wine_session "$cross_tests/wine-gallery-prefix" windows
    mkdir -p "$folder"
    rm -f "$folder"/*.png
    (cd "$cross_tests/tests" &&
        TARNIX_GALLERY="$(windows_path "$folder")" TARNIX_GALLERY_SIZE=1280x800 "$wine" ./tst_gallery.exe -silent)
    echo "$(find "$folder" -maxdepth 1 -name '*.png' | wc -l) screens in $folder"
    exit 0
fi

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
