#!/usr/bin/env bash
# Configures and builds everything in ./build. TARNIX_WERROR=ON turns warnings into
# errors. TARNIX_SANITIZE=ON builds under AddressSanitizer and UndefinedBehaviorSanitizer,
# without the benchmarks (timings under the sanitizers mean nothing); TARNIX_BUILD_DIR
# names another folder for such a build.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize="${TARNIX_SANITIZE:-OFF}"
benchmarks=ON
[ "$sanitize" = ON ] && benchmarks=OFF
cmake -S . -B "${TARNIX_BUILD_DIR:-build}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNIX_WERROR="${TARNIX_WERROR:-OFF}" -DTARNIX_SANITIZE="$sanitize" \
    -DTARNIX_BUILD_BENCHMARKS="$benchmarks" >/dev/null
cmake --build "${TARNIX_BUILD_DIR:-build}" -j "${TARNIX_JOBS:-$(nproc)}"
