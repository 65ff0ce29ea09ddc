#!/usr/bin/env bash
# Tests the Windows client on Debian 12: builds it with scripts/build-windows.sh
# (which takes this script's options), cross-builds every test but those that
# need a piece only Linux has, and the local service with them, runs them through
# CTest with wine64 as the cross build's emulator (the end-to-end tests as Windows
# processes against a Windows local service), prints how many ran and which were
# left out and why, then checks the setup program under Wine
# (scripts/windows/check-installer.sh). Installs what it runs with: Wine and
# OpenSSH's server here, the rest in the scripts it calls.
#
# usage: scripts/test-windows.sh [--sdk DIR] [--sources DIR] [--rustdesk FILE]
# Exit status 0 when every test and every check of the setup program passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/windows/install-packages.sh wine wine64 openssh-server
scripts/build-windows.sh "$@"
sdk=$(scripts/build-windows.sh --print-sdk "$@")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
triplet=x86_64-w64-mingw32

# The tests, cross-built: a cross build makes only those that run under Wine.
build=$root/build-windows-tests
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$sdk" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
    -DTARNIX_WERROR=ON -DTARNIX_BUILD_TESTS=ON -DTARNIX_BUILD_BENCHMARKS=OFF > /dev/null
mapfile -t tests < <(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build "$build" -j "${TARNIX_JOBS:-$(nproc)}" --target "${tests[@]}"

# A Wine prefix of their own. Wine hands no variable named QT_* to a Windows
# program: those go into the prefix's registry instead.
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows_path() { echo "Z:${1//\//\\}"; }
dll_folders=("$sdk/bin" "/usr/$triplet/bin" "/usr/$triplet/lib" /usr/lib/gcc/$triplet/*-posix)
WINEPATH=$(for folder in "${dll_folders[@]}"; do windows_path "$folder"; done | paste -sd ';')
export WINEPATH
# One server for the whole run, started apart from the tests: a test that started
# it would hand it its output pipes, and CTest would wait for the server to end.
# (One left running by an earlier run serves as well.)
"$wineserver" -p < /dev/null > /dev/null 2>&1 || true
"$wine" wineboot --init > /dev/null 2>&1
set_windows_variable() { "$wine" reg add 'HKCU\Environment' /v "$1" /d "$2" /f > /dev/null 2>&1; }
# Without it QtTest writes to the debugger, not to the terminal.
set_windows_variable QT_FORCE_STDERR_LOGGING 1
set_windows_variable QT_PLUGIN_PATH "$(windows_path "$sdk/plugins")"
set_windows_variable QT_QPA_PLATFORM offscreen
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# The tunnel tests log in to the Linux sshd, and git runs as Linux's git: the
# broker of the Linux test build starts them on request, and a stand-in git.exe
# on the PATH hands it git's command lines.
scripts/setup-test-sshd.sh > /dev/null
broker=$root/build/tests/tarnix-test-broker
[[ -f $root/build/build.ninja ]] ||
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build" --target tarnix-test-broker > /dev/null
WINEPATH="$WINEPATH;$(windows_path "$build/tests/git-relay")"
broker_log=$(mktemp)
# Git looks for no repository above the prefix's drive: the prefix lies inside this one.
GIT_CEILING_DIRECTORIES="$WINEPREFIX/drive_c" "$broker" > "$broker_log" &
broker_pid=$!
trap '"$wineserver" -k 2>/dev/null || true; kill $broker_pid 2>/dev/null || true; rm -f "$broker_log"' EXIT
until grep -q '^port ' "$broker_log"; do
    kill -0 $broker_pid 2>/dev/null || { echo "the test broker did not start" >&2; cat "$broker_log" >&2; exit 1; }
    sleep 0.2
done
export TEST_BROKER_PORT=$(sed -n 's/^port //p' "$broker_log")

# Built, but not run under Wine 8, with why.
wine_left_out=(
    "tst_api_request: under Wine, in 2 runs of 4, one case finds that the test server did not see the end of a connection the access manager gave up (which case varies); QTcpSocket's abort() and close() alone are seen every time there"
)
# With those the cross build does not make (written when it is configured).
left_out=$(cat "$build/left-out-tests.txt"; printf '%s\n' "${wine_left_out[@]}")
excluded=$(printf '%s\n' "${wine_left_out[@]}" | sed 's/:.*//' | paste -sd '|')

log=$(mktemp)
status=0
(cd "$build" && ctest --output-on-failure --no-label-summary -j "${TARNIX_TEST_JOBS:-4}" -E "^($excluded)\$") 2>&1 | tee "$log" || status=$?
echo
echo "Windows tests under Wine: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)"
echo "Left out of the Windows run ($(grep -c . <<< "$left_out" || true)):"
sed 's/^/  /' <<< "$left_out"
rm -f "$log"

# The setup program, installed and used under Wine.
setup=$(ls -t "$root"/build-windows/tarnix-desktop-*-setup.exe | head -n 1)
scripts/windows/check-installer.sh "$setup" --screenshots "$build/screenshots" || status=1
exit "$status"
