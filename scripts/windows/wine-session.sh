# Sourced by scripts/test-windows.sh and scripts/screenshots.sh: the cross-built
# tests and the Wine session they run in. Expects root (the source tree), sdk
# (the Windows SDK), wine and wineserver.
triplet=x86_64-w64-mingw32
cross_tests=$root/build-windows-tests

windows_path() { echo "Z:${1//\//\\}"; }

# Configures the cross build of the tests; builds the CTest tests, or the targets given.
build_cross_tests() {
    cmake -S "$root" -B "$cross_tests" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_PREFIX_PATH="$sdk" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
        -DTARNIX_WERROR=ON -DTARNIX_BUILD_TESTS=ON -DTARNIX_BUILD_BENCHMARKS=OFF > /dev/null
    local targets=("$@")
    [[ ${#targets[@]} -gt 0 ]] || mapfile -t targets < <(cd "$cross_tests" && ctest -N | sed -n 's/^ *Test *#[0-9]*: *//p')
    cmake --build "$cross_tests" -j "${TARNIX_JOBS:-$(nproc)}" --target "${targets[@]}"
}

# start_wine_session PREFIX PLATFORM: a Wine prefix of the tests' own, whose
# programs find the SDK's libraries, show on Qt's PLATFORM, and have the test
# broker. Ends the session on exit.
start_wine_session() {
    broker_pid='' broker_log='' second_drive=''
    trap end_wine_session EXIT
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    local dll_folders=("$sdk/bin" "/usr/$triplet/bin" "/usr/$triplet/lib" /usr/lib/gcc/$triplet/*-posix
                       "$cross_tests/tests/git-relay")
    WINEPATH=$(for folder in "${dll_folders[@]}"; do windows_path "$folder"; done | paste -sd ';')
    export WINEPATH
    # One server for the whole run, started apart from the tests: a test that started
    # it would hand it its output pipes, and CTest would wait for the server to end.
    # (One left running by an earlier run serves as well.)
    "$wineserver" -p < /dev/null > /dev/null 2>&1 || true
    "$wine" wineboot --init > /dev/null 2>&1
    # Windows has fixed-width faces (Courier New, Consolas) that a bare prefix lacks.
    local fixed=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    [[ ! -f $fixed ]] || cp "$fixed" "$WINEPREFIX/drive_c/windows/Fonts/"
    # Wine hands no variable named QT_* to a Windows program: those go into the
    # prefix's registry instead.
    set_windows_variable() { "$wine" reg add 'HKCU\Environment' /v "$1" /d "$2" /f > /dev/null 2>&1; }
    # Without it QtTest writes to the debugger, not to the terminal.
    set_windows_variable QT_FORCE_STDERR_LOGGING 1
    set_windows_variable QT_PLUGIN_PATH "$(windows_path "$sdk/plugins")"
    set_windows_variable QT_QPA_PLATFORM "$2"

    # The tunnel tests log in to the Linux sshd, and git runs as Linux's git: the
    # broker of the Linux test build starts them on request, and the stand-in
    # git.exe on the PATH hands it git's command lines.
    scripts/setup-test-sshd.sh > /dev/null
    local broker=$root/build/tests/tarnix-test-broker
    [[ -f $root/build/build.ninja ]] ||
        cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build "$root/build" --target tarnix-test-broker > /dev/null
    broker_log=$(mktemp)
    # Git looks for no repository above the prefix's drive: the prefix may lie inside this one.
    GIT_CEILING_DIRECTORIES="$WINEPREFIX/drive_c" "$broker" > "$broker_log" &
    broker_pid=$!
    until grep -q '^port ' "$broker_log"; do
        kill -0 $broker_pid 2>/dev/null || { echo "the test broker did not start" >&2; cat "$broker_log" >&2; exit 1; }
        sleep 0.2
    done
    TEST_BROKER_PORT=$(sed -n 's/^port //p' "$broker_log")
    export TEST_BROKER_PORT

    # A second drive letter, T:, for the tests of projects that lie on one.
    second_drive=$(mktemp -d)
    ln -sfn "$second_drive" "$WINEPREFIX/dosdevices/t:"
    export TEST_SECOND_DRIVE=T:/
}

end_wine_session() {
    "$wineserver" -k 2>/dev/null || true
    [[ -z $broker_pid ]] || kill "$broker_pid" 2>/dev/null || true
    rm -rf ${broker_log:+"$broker_log"} ${second_drive:+"$second_drive"}
}
