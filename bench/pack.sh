#!/usr/bin/env bash
# Packs two projects with Info-ZIP's zip and with the client's packer, side by side: the
# reference project with a link inside it to one of its folders (zip -r holds that folder
# twice, and so must the archive), and a project of many small files.
#     bench/pack.sh [ROUNDS]      (after scripts/build.sh, or a build of bench_pack_project)
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "${TARNIX_REFERENCE_PROJECT_SCRIPT:-../shared/bench/make_reference_project.py}" "$scratch/reference"
ln -s feature1 "$scratch/reference/lib/feature1_again"
python3 bench/make_small_files_project.py "$scratch/small-files"
status=0
echo "reference project, with an inside link"
build/bench/bench_pack_project "$scratch/reference" "${1:-3}" 0.12 || status=1
echo "many small files"
build/bench/bench_pack_project "$scratch/small-files" "${1:-3}" 0.25 || status=1
exit $status
