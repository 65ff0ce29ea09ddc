#!/usr/bin/env bash
# Builds the fuzz targets of the parsers in ./build-fuzz (clang's libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one in turn: every
# input of its corpus fuzz/corpus/<target>/ first, then new inputs for SECONDS
# (default 60). New inputs that reach new code are kept in build-fuzz/corpus/<target>/;
# an input that makes a target fail is copied into its corpus, so that every later
# run tries it again, and the script fails. One line per target tells executions,
# coverage and corpus size.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

scripts/install-dependencies.sh
cmake -S . -B "$build" -G Ninja -DTARNIX_BUILD_FUZZERS=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTARNIX_WERROR="${TARNIX_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for fuzzer in "$build"/fuzz/fuzz_*; do
    [[ -f $fuzzer && -x $fuzzer ]] || continue # not the generated folders
    name=${fuzzer##*/fuzz_}
    corpus=fuzz/corpus/$name
    found=$build/corpus/$name
    failures=$build/failures/$name
    log=$build/$name.log
    rm -rf "$failures"
    mkdir -p "$corpus" "$found" "$failures"
    # New inputs go to the first folder: the scratch one, never the tree.
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$failures/" \
        "$found" "$corpus" >"$log" 2>&1; then
        echo "fuzz_$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    else
        status=1
        tail -n 40 "$log"
        cp "$failures"/* "$corpus"/ 2>/dev/null || true
        echo "fuzz_$name FAILED: the input is now in $corpus; the whole output is in $log"
    fi
done
exit "$status"
