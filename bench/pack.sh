#!/usr/bin/env bash
# Packs the reference project with Info-ZIP's zip and with the client's packer, side by side.
#     bench/pack.sh [ROUNDS]      (after scripts/build.sh, or a build of bench_pack_project)
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
python3 "${TARNIX_REFERENCE_PROJECT_SCRIPT:-../shared/bench/make_reference_project.py}" "$project"
build/bench/bench_pack_project "$project" "${1:-3}"
