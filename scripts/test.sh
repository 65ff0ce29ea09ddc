#!/usr/bin/env bash
# Builds and runs every test; the last line is CTest's summary. Takes the
# variables of scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
# The SSH tunnel tests log in to a local sshd; they skip themselves without it.
scripts/setup-test-sshd.sh >/dev/null
scripts/build.sh

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(cd "${TARNIX_BUILD_DIR:-build}" && xvfb-run -a ctest --output-on-failure --no-label-summary) 2>&1 | tee "$log" || status=$?
grep -E "tests passed|tests failed" "$log" | tail -n 1
exit "$status"
