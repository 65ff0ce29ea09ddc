#!/usr/bin/env bash
# Builds the client and runs it in the local environment.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh

export TARNIX_ENVIRONMENT=local
exec build/src/tarnix-desktop
