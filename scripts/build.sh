#!/usr/bin/env bash
# Configures and builds everything in ./build. TARNIX_WERROR=ON turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNIX_WERROR="${TARNIX_WERROR:-OFF}" >/dev/null
cmake --build build -j2
