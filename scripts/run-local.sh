#!/usr/bin/env bash
# Builds everything, starts the local service with its demo data and runs the
# client against it; the service stops when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh

log=$(mktemp)
build/service/tarnix-local-service --port 0 >"$log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null; rm -f "$log"' EXIT

address=""
for _ in $(seq 100); do
    address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$log" || true)
    [ -n "$address" ] && break
    kill -0 "$service" 2>/dev/null || { cat "$log"; exit 1; }
    sleep 0.1
done
[ -n "$address" ] || { echo "The local service did not start:"; cat "$log"; exit 1; }
cat "$log"

TARNIX_ENVIRONMENT=local build/src/tarnix-desktop --service "$address"
