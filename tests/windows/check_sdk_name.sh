#!/usr/bin/env bash
# On a fresh machine, the Windows build names its SDK folder after it has installed
# its packages: --print-sdk once they are there, that first build and every later
# run agree on the name. Debian's package tools are stood in for by scripts that
# keep a list of installed packages: nothing is installed, fetched or built.
# Usage: check_sdk_name.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/set-up" "$work/fresh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cat > "$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W [-f=FORMAT] PACKAGE...: a version or a status for what the list holds.
status=0
format=
for argument in "$@"; do
    case $argument in
        -W) ;;
        -f=*) format=${argument#-f=} ;;
        *)
            if [[ ! -e $TARNIX_TEST_INSTALLED/$argument ]]; then
                echo "dpkg-query: no packages found matching $argument" >&2
                status=1
            elif [[ -n $format ]]; then
                printf 'install ok installed'
            else
                printf '%s\t1.0-test\n' "$argument"
            fi ;;
    esac
done
exit $status
EOF
cat > "$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
# Installs by adding to the list; refuses whatever else would reach the network.
case $1 in
    update) ;;
    install) for argument in "${@:2}"; do [[ $argument == -* ]] || touch "$TARNIX_TEST_INSTALLED/$argument"; done ;;
    *) echo "apt-get $1: not in this test" >&2; exit 1 ;;
esac
EOF
cat > "$work/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
[[ $1 == showsrc ]] && echo "Package: $2"
EOF
cat > "$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
chmod +x "$work/bin/"*

build() { # installed-list options...
    PATH=$work/bin:$PATH HOME=$work/home TARNIX_TEST_INSTALLED=$1 \
        TARNIX_WINDOWS_SOURCES=$work/no-sources "$source_dir/scripts/build-windows.sh" "${@:2}"
}

# The name on a machine with the packages: installed by a build with an SDK of its own.
mkdir -p "$work/given"
touch "$work/given/.complete"
output=$(build "$work/set-up" --sdk-only --sdk "$work/given" 2>&1) || fail "the build with --sdk stopped: $output"
[[ -e $work/set-up/g++-mingw-w64-x86-64-posix ]] || fail "the build installed no MinGW: $output"
if expected=$(build "$work/set-up" --print-sdk); then
    fail "an SDK nobody built is complete: $expected"
fi
[[ $expected == "$work/home/.cache/tarnix-windows-sdk/"* ]] || fail "the SDK is named $expected"
mkdir -p "$expected"
touch "$expected/.complete"

# A fresh machine's first build finds that SDK, and so do the runs after it.
output=$(build "$work/fresh" --sdk-only 2>&1) || fail "the first build stopped: $output"
[[ $output == *"SDK: $expected"* ]] || fail "the first build took another SDK than $expected: $output"
printed=$(build "$work/fresh" --print-sdk) || fail "--print-sdk does not find the SDK $expected complete: $printed"
[[ $printed == "$expected" ]] || fail "--print-sdk names the SDK $printed, not $expected"
output=$(build "$work/fresh" --sdk-only 2>&1) || fail "a later build stopped: $output"
[[ $output == *"SDK: $expected"* ]] || fail "a later build took another SDK than $expected: $output"

echo "SDK name: all checks passed"
