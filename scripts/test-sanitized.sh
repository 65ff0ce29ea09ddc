#!/usr/bin/env bash
# Builds everything in ./build-asan under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test there: a use-after-free, a leak of the client's or the local
# service's own memory, or undefined behaviour fails the test it happens in. The
# last line is CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

export TARNIX_BUILD_DIR=build-asan TARNIX_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exec scripts/test.sh
