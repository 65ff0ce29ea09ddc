#!/usr/bin/env bash
# Builds the Windows client on Debian 12: installs the cross toolchain, builds the
# libraries once into a cached SDK, cross-builds the client and packs it as an
# NSIS setup program and a portable zip in build-windows/.
#
# usage: scripts/build-windows.sh [--sdk DIR] [--sources DIR] [--rustdesk FILE] [--sdk-only]
#   --sdk DIR       the SDK folder (or TARNIX_WINDOWS_SDK); default
#                   ~/.cache/tarnix-windows-sdk/<hash of the recipe>
#   --sources DIR   folder of the pinned upstream tarballs (or TARNIX_WINDOWS_SOURCES);
#                   default ../shared/windows-sources beside the checkout
#   --rustdesk FILE RustDesk's Windows program, shipped beside the client
#   --sdk-only      stop once the SDK is there
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sdk=${TARNIX_WINDOWS_SDK:-}
sources=${TARNIX_WINDOWS_SOURCES:-$root/../shared/windows-sources}
rustdesk=
sdk_only=false
while [[ $# -gt 0 ]]; do
    case $1 in
        --sdk) sdk=$2; shift 2 ;;
        --sources) sources=$2; shift 2 ;;
        --rustdesk) rustdesk=$(realpath "$2"); shift 2 ;;
        --sdk-only) sdk_only=true; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [[ -n $rustdesk && ! -f $rustdesk ]]; then
    echo "no such file: $rustdesk" >&2
    exit 2
fi

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

packages=(cmake ninja-build pkgconf dpkg-dev xz-utils zip ccache qt6-base-dev-tools
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev libgcrypt-mingw-w64-dev
    libgpg-error-mingw-w64-dev nsis)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi
# Qt and the libraries come from Debian's sources: apt-get source needs a deb-src entry.
if [[ -z $(apt-cache showsrc qt6-base 2>/dev/null) ]]; then
    as_root tee /etc/apt/sources.list.d/debian-src.sources > /dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update
fi

# The SDK is named by what makes it: its recipe, the toolchain and Debian's MinGW packages.
recipe_hash=$( {
    cat "$root/scripts/windows/build-sdk.sh" "$root/cmake/mingw-w64-x86_64.cmake"
    dpkg-query -W g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev \
        libgpg-error-mingw-w64-dev
} | sha256sum | cut -c1-16)
sdk=${sdk:-$HOME/.cache/tarnix-windows-sdk/$recipe_hash}
if [[ -f $sdk/.complete ]]; then
    echo "SDK: $sdk"
else
    echo "SDK: building into $sdk (once; about half an hour on two cores)"
    # From a copy, so that editing the checkout does not change a running build.
    recipe=$(mktemp -d)
    cp "$root/scripts/windows/build-sdk.sh" "$root/cmake/mingw-w64-x86_64.cmake" "$recipe/"
    bash "$recipe/build-sdk.sh" "$sdk" "$sources" "$recipe/mingw-w64-x86_64.cmake"
    rm -rf "$recipe"
fi
if $sdk_only; then
    exit 0
fi
