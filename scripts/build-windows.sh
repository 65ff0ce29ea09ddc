#!/usr/bin/env bash
# Builds the Windows client on Debian 12: installs the cross toolchain, builds the
# libraries once into a cached SDK, cross-builds the client and packs it as an
# NSIS setup program and a portable zip in build-windows/.
#
# usage: scripts/build-windows.sh [--sdk DIR] [--sources DIR] [--rustdesk FILE]
#                                 [--sign-pkcs12 FILE [--timestamp URL]] [--sdk-only|--print-sdk]
#   --sdk DIR       the SDK folder (or TARNIX_WINDOWS_SDK); default
#                   ~/.cache/tarnix-windows-sdk/<hash of the recipe>
#   --sources DIR   folder of the pinned upstream tarballs (or TARNIX_WINDOWS_SOURCES);
#                   default ../shared/windows-sources beside the checkout
#   --rustdesk FILE RustDesk's Windows program, shipped beside the client
#   --sign-pkcs12 FILE  sign both programs and the setup program (Authenticode, SHA-256)
#                   with this certificate and key; the password from TARNIX_SIGN_PASSWORD
#                   or the file TARNIX_SIGN_PASSWORD_FILE names (scripts/windows/sign.sh)
#   --timestamp URL an RFC 3161 time-stamp server for the signatures
#   --sdk-only      stop once the SDK is there
#   --print-sdk     print the SDK folder and exit, with status 0 when it is complete
#                   (the build's own once the build has installed its packages)
# TARNIX_WERROR=ON turns the client's warnings into errors, as in scripts/build.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sdk=${TARNIX_WINDOWS_SDK:-}
sources=${TARNIX_WINDOWS_SOURCES:-$root/../shared/windows-sources}
rustdesk=
sign_pkcs12=
timestamp=
sdk_only=false
print_sdk=false
while [[ $# -gt 0 ]]; do
    case $1 in
        --sdk) sdk=$2; shift 2 ;;
        --sources) sources=$2; shift 2 ;;
        --rustdesk) rustdesk=$(realpath "$2"); shift 2 ;;
        --sign-pkcs12) sign_pkcs12=$(realpath "$2"); shift 2 ;;
        --timestamp) timestamp=$2; shift 2 ;;
        --sdk-only) sdk_only=true; shift ;;
        --print-sdk) print_sdk=true; shift ;;
        -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
if [[ -n $rustdesk && ! -f $rustdesk ]]; then
    echo "no such file: $rustdesk" >&2
    exit 2
fi

# The SDK is named by what makes it: its recipe, the toolchain and Debian's MinGW
# packages as installed. The build names it only once it has installed them:
# named before, a first run would build an SDK that no later run finds.
sdk_folder() {
    if [[ -n $sdk ]]; then
        echo "$sdk"
        return
    fi
    local recipe_hash
    recipe_hash=$( {
        cat "$root/scripts/windows/build-sdk.sh" "$root/cmake/mingw-w64-x86_64.cmake"
        dpkg-query -W g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev \
            libgpg-error-mingw-w64-dev 2>/dev/null || true
    } | sha256sum | cut -c1-16)
    echo "$HOME/.cache/tarnix-windows-sdk/$recipe_hash"
}
if $print_sdk; then
    sdk=$(sdk_folder)
    echo "$sdk"
    [[ -f $sdk/.complete ]]
    exit
fi

sign=("$root/scripts/windows/sign.sh" --pkcs12 "$sign_pkcs12" ${timestamp:+--timestamp "$timestamp"})
if [[ -n $sign_pkcs12 ]]; then
    # Before the long build, not after it.
    "${sign[@]}" --check
elif [[ -n $timestamp ]]; then
    echo "--timestamp needs --sign-pkcs12" >&2
    exit 2
fi

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

packages=(cmake ninja-build pkgconf dpkg-dev xz-utils zip ccache qt6-base-dev qt6-base-dev-tools
    librsvg2-bin icoutils g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev libgcrypt-mingw-w64-dev
    libgpg-error-mingw-w64-dev nsis)
if [[ -n $sign_pkcs12 ]]; then
    packages+=(osslsigncode)
fi
"$root/scripts/windows/install-packages.sh" "${packages[@]}"

sdk=$(sdk_folder)

# Qt and the libraries come from Debian's sources: apt-get source needs deb-src
# entries, made from the machine's own so that its mirror or proxy serves them.
if [[ -z $(apt-cache showsrc qt6-base 2>/dev/null) ]]; then
    entries=$("$root/scripts/windows/debian-source-entries.sh")
    printf '%s\n' "$entries" | as_root tee /etc/apt/sources.list.d/debian-src.sources > /dev/null
    as_root apt-get update
fi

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

# The client, with the SDK's libraries; ccache is on through the project's CMake.
build=$root/build-windows
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$sdk" \
    -DCMAKE_BUILD_TYPE=Release \
    -DTARNIX_WERROR="${TARNIX_WERROR:-OFF}" -DTARNIX_BUILD_TESTS=OFF -DTARNIX_BUILD_BENCHMARKS=OFF > /dev/null
programs=(tarnix-desktop)
# The command line ships beside the window when this checkout has it.
if cmake --build "$build" --target help | grep -q '^tarnix:'; then
    programs+=(tarnix)
fi
cmake --build "$build" -j "${TARNIX_JOBS:-$(nproc)}" --target "${programs[@]}"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# What the programs load, and nothing else. Qt's windeployqt is not in Debian: the
# DLLs come from walking import tables, the plugins (which nothing imports) from a list.
stage=$build/stage/tarnix-desktop-$version
rm -rf "$build/stage"
mkdir -p "$stage"
triplet=x86_64-w64-mingw32
declare -A dllPaths=()
for dir in "$sdk/bin" /usr/$triplet/bin /usr/$triplet/lib /usr/lib/gcc/$triplet/*-posix; do
    for dll in "$dir"/*.dll; do
        [[ -e $dll ]] && dllPaths[$(basename "${dll,,}")]=$dll
    done
done
declare -A deployed=()
deploy_imports() { # pe-file
    local name
    for name in $($triplet-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
        name=${name,,}
        # Neither ours nor MinGW's: a DLL of Windows itself.
        [[ -n ${dllPaths[$name]:-} && -z ${deployed[$name]:-} ]] || continue
        deployed[$name]=1
        $triplet-strip --strip-unneeded -o "$stage/$(basename "${dllPaths[$name]}")" "${dllPaths[$name]}"
        deploy_imports "${dllPaths[$name]}"
    done
}
for program in "${programs[@]}"; do
    $triplet-strip --strip-unneeded -o "$stage/$program.exe" "$build/src/$program.exe"
    deploy_imports "$stage/$program.exe"
done
if [[ -n $sign_pkcs12 ]]; then
    for program in "${programs[@]}"; do
        "${sign[@]}" "$stage/$program.exe"
    done
fi
while read -r plugin; do
    [[ -z $plugin || $plugin == \#* ]] && continue
    mkdir -p "$stage/$(dirname "$plugin")"
    $triplet-strip --strip-unneeded -o "$stage/$plugin" "$sdk/plugins/$plugin"
    deploy_imports "$sdk/plugins/$plugin"
done < "$root/packaging/windows/plugins.txt"
if [[ -n $rustdesk ]]; then
    mkdir -p "$stage/assets/rustdesk-windows"
    cp "$rustdesk" "$stage/assets/rustdesk-windows/rustdesk-1.2.4-x86_64.exe"
fi
# tarnix's PowerShell completion, loaded from $PROFILE.
cp "$root/packaging/completion/tarnix.ps1" "$stage/tarnix-completion.ps1"
mkdir -p "$stage/licenses"
cp "$root/packaging/copyright" "$root/assets/fonts/OFL.txt" \
    "$root/assets/img/icons/LICENSE-material-design-icons.txt" "$root/assets/img/icons/LICENSE-simple-icons.md" \
    "$stage/licenses/"

# The portable zip: the same folder, unpacked anywhere.
zip_file=$build/tarnix-desktop-$version-portable.zip
rm -f "$zip_file"
(cd "$build/stage" && zip -qr -9 "$zip_file" "tarnix-desktop-$version")

# The setup program. Its uninstaller removes exactly the files it put there, so
# that a folder the user chose keeps whatever else is in it.
(
    cd "$stage"
    find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
) > "$build/installed-files.nsh"
setup=$build/tarnix-desktop-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DICON="$build/packaging/windows/tarnix-desktop.ico" -DFILE_LIST="$build/installed-files.nsh" \
    "$root/packaging/windows/installer.nsi"
if [[ -n $sign_pkcs12 ]]; then
    "${sign[@]}" "$setup"
fi

echo "setup program: $setup ($(du -h "$setup" | cut -f1))"
echo "portable zip:  $zip_file ($(du -h "$zip_file" | cut -f1))"
