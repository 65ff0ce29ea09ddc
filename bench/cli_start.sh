#!/usr/bin/env bash
# tarnix build of the reference project to the local service until the build is started,
# side by side with what a user would script instead: zip -r -6 of the same entries the
# archive holds, then curl -F of the same fields. Prints both medians and their ratio.
#     bench/cli_start.sh [ROUNDS]      (after a build of the tarnix and tarnix-local-service targets)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
work=$(mktemp -d)
service_pid=
cleanup() {
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
project=$work/project
python3 "${TARNIX_REFERENCE_PROJECT_SCRIPT:-../shared/bench/make_reference_project.py}" "$project"

build/service/tarnix-local-service --port 0 --data "$work/data" --no-demo >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 50); do
    address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/service.log" || true)
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || { echo "the local service did not start" >&2; exit 1; }
curl -sf -H 'content-type: application/json' -d '{"email":"bench@tarnix.local","username":"bench","password":"a bench password"}' \
    "$address/api/v1/register/" >/dev/null
token=$(curl -sf -H 'content-type: application/json' -d '{"email":"bench@tarnix.local","password":"a bench password"}' \
    "$address/api-token-auth/" | python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
export TARNIX_TOKEN=$token TARNIX_BASE_URL=$address TARNIX_ENVIRONMENT=local

version=$(curl -sf -H "Authorization: JWT $token" "$address/api/v1/flutter-versions/" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["stable"][0])')
target=lib/feature0/file0.dart
options=(--type configuration --flutter "$version" --target "$target")

# The entries the archive holds, as the dry run lists them: the files for zip.
build/src/tarnix build "$project" "${options[@]}" --dry-run --json |
    python3 -c 'import json, sys; print("\n".join(e for e in json.load(sys.stdin)["entries"] if not e.endswith("/")))' \
        >"$work/entries"

seconds() { python3 -c 'import sys, time; print(time.time())'; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for _ in $(seq "$rounds"); do
    start=$(seconds)
    build/src/tarnix build "$project" "${options[@]}" >/dev/null 2>&1
    echo "$(seconds) - $start" | bc >>"$work/tarnix"

    start=$(seconds)
    (cd "$project" && zip -q -6 "$work/source.zip" -@ <"$work/entries")
    curl -sf -H "Authorization: JWT $token" -F build_type=configuration -F "flutter_version=$version" \
        -F app_version=1.2.3 -F build_number=45 -F mode=release -F "target=$target" \
        -F "source=@$work/source.zip" "$address/api/v1/builds/" >/dev/null
    echo "$(seconds) - $start" | bc >>"$work/script"
    rm -f "$work/source.zip"
done

tarnix=$(median <"$work/tarnix")
script=$(median <"$work/script")
printf 'tarnix build until started: %.2f s (median of %s)\n' "$tarnix" "$rounds"
printf 'zip -6 + curl -F:           %.2f s\n' "$script"
printf 'ratio: %.2f (target <= 0.4)\n' "$(echo "$tarnix / $script" | bc -l)"
