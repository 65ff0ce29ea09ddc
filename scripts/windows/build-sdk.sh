#!/usr/bin/env bash
# Cross-builds the libraries the Windows client links against into one prefix
# (the SDK): Qt from Debian's source, the libraries Debian's archive cannot serve
# as source here from a folder of pinned upstream tarballs, the rest from Debian's
# sources, zlib and libgcrypt from Debian's ready MinGW packages.
#
# usage: build-sdk.sh SDK_DIR SOURCES_DIR TOOLCHAIN_FILE
# SDK_DIR is filled step by step; a step is skipped when its stamp is there, and
# SDK_DIR/.complete is written last. The build tree lives beside it and is removed
# when the SDK is complete. The SDK can be moved: its pkg-config files find their
# prefix from where they are.
set -euo pipefail

sdk=$1
sources=$2
toolchain=$3
work=$sdk.work
jobs=${TARNIX_JOBS:-$(nproc)}
triplet=x86_64-w64-mingw32

# The upstream tarballs of ../shared/windows-sources, as made from their release tags.
declare -A pinned=(
    [qtsvg-6.4.2.tar.xz]=b7f5c33044bc14926e9d7f3de46591e84ea943bb937592a5258fdfbd7f392cc6
    [qtkeychain-0.13.2.tar.xz]=01c3ced983957aae8bfcad8fc2ca38cf4111c40f028bc29957a1f6eda657be63
    [qcoro-0.8.0.tar.xz]=c39f9cf1dd2588515d38f1ef87ed59f77aafb993772196f9ceff4ed0cdd27206
    [qrcodegen-1.8.0.tar.xz]=c601fea896b1b8c3c2ee0f5584144d8e3c9766f3c50b1e7239c0c02d135e846e
)

mkdir -p "$sdk/.steps" "$work"

step() { # name function
    if [[ -e $sdk/.steps/$1 ]]; then
        echo "== $1: already in the SDK"
        return
    fi
    echo "== $1: building ($(date -u +%H:%M:%S))"
    local started=$SECONDS
    "$2"
    echo "$((SECONDS - started))" > "$sdk/.steps/$1"
    echo "== $1: done in $((SECONDS - started)) s"
}

# Unpacks Debian's newest source of PACKAGE that the archives serve into DIR. A mirror
# may list a security update's source without serving it: an older one is taken then.
fetch_debian_source() { # package dir
    local version
    for version in "" $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        rm -rf "$2"
        mkdir -p "$2"
        if (cd "$2" && apt-get source --only-source "$1${version:+=$version}" >&2); then
            return
        fi
    done
    echo "no source of $1 could be fetched" >&2
    exit 1
}

# Unpacks Debian's source of PACKAGE, checks that its upstream version is VERSION,
# and prints the source folder.
debian_source() { # package version
    local dir=$work/debian/$1
    if [[ ! -d $dir/src ]]; then
        fetch_debian_source "$1" "$dir"
        local unpacked
        unpacked=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$1-*")
        mv "$unpacked" "$dir/src"
    fi
    local found
    found=$(cd "$dir/src" && dpkg-parsechangelog -S Version)
    if [[ ${found%%[-+]*} != "$2" ]]; then
        echo "Debian's $1 is at $found, the recipe pins upstream $2" >&2
        exit 1
    fi
    echo "$dir/src"
}

# Unpacks a pinned tarball of SOURCES_DIR after checking its hash; prints the folder.
pinned_source() { # tarball
    local tarball=$sources/$1 dir=$work/pinned/${1%.tar.xz}
    if [[ ! -f $tarball ]]; then
        echo "missing $tarball (give the folder of source tarballs with --sources)" >&2
        exit 1
    fi
    if ! echo "${pinned[$1]}  $tarball" | sha256sum --check --quiet; then
        echo "$tarball does not have its pinned SHA-256 ${pinned[$1]}" >&2
        exit 1
    fi
    if [[ ! -d $dir ]]; then
        mkdir -p "$dir.tmp"
        tar -xJf "$tarball" -C "$dir.tmp" --strip-components=1
        mv "$dir.tmp" "$dir"
    fi
    echo "$dir"
}

cmake_build() { # source-dir name [cmake options...]
    local src=$1 name=$2
    shift 2
    cmake -S "$src" -B "$work/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sdk" \
        -DCMAKE_PREFIX_PATH="$sdk" \
        "$@"
    cmake --build "$work/build/$name" -j "$jobs"
    cmake --install "$work/build/$name"
}

qtbase() {
    local src
    src=$(debian_source qt6-base 6.4.2)
    cmake_build "$src" qtbase \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
        -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_doubleconversion=OFF
}

qtsvg() {
    cmake_build "$(pinned_source qtsvg-6.4.2.tar.xz)" qtsvg -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

qtkeychain() {
    cmake_build "$(pinned_source qtkeychain-0.13.2.tar.xz)" qtkeychain \
        -DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF
}

qcoro() {
    cmake_build "$(pinned_source qcoro-0.8.0.tar.xz)" qcoro \
        -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
        -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF \
        -DQCORO_WITH_QTWEBSOCKETS=OFF
}

# The C++ library has no build system of its own: one source file into a static
# library, laid out as Debian lays it out (qrcodegen/, qrcodegencpp.pc).
qrcodegen() {
    local src out=$work/build/qrcodegen
    src=$(pinned_source qrcodegen-1.8.0.tar.xz)
    mkdir -p "$out" "$sdk/include/qrcodegen" "$sdk/lib/pkgconfig"
    $triplet-g++-posix -std=c++11 -O2 -c "$src/cpp/qrcodegen.cpp" -o "$out/qrcodegen.o"
    $triplet-ar rcs "$sdk/lib/libqrcodegencpp.a" "$out/qrcodegen.o"
    # Debian's package also names the header QrCode.hpp, the name the client includes.
    cp "$src/cpp/qrcodegen.hpp" "$sdk/include/qrcodegen/"
    cp "$src/cpp/qrcodegen.hpp" "$sdk/include/qrcodegen/QrCode.hpp"
    cat > "$sdk/lib/pkgconfig/qrcodegencpp.pc" <<EOF
prefix=$sdk
libdir=\${prefix}/lib
includedir=\${prefix}/include/qrcodegen

Name: qrcodegencpp
Description: QR Code generator library - C++ version
Version: 1.8.0
Libs: -L\${libdir} -lqrcodegencpp
Cflags: -I\${includedir}
EOF
}

libssh() {
    cmake_build "$(debian_source libssh 0.10.6)" libssh \
        -DWITH_GCRYPT=ON -DWITH_ZLIB=ON -DWITH_SERVER=OFF -DWITH_GSSAPI=OFF \
        -DWITH_EXAMPLES=OFF -DUNIT_TESTING=OFF -DCLIENT_TESTING=OFF -DWITH_NACL=OFF
}

# Only the library: its install target would also build and install its gzip
# program, and put the DLL beside the import library.
libdeflate() {
    local src
    src=$(debian_source libdeflate 1.14)
    make -C "$src" -j "$jobs" CC=$triplet-gcc-posix AR=$triplet-ar libdeflate.dll
    mkdir -p "$sdk/bin" "$sdk/lib/pkgconfig" "$sdk/include"
    cp "$src/libdeflate.dll" "$sdk/bin/"
    cp "$src/libdeflate.lib" "$sdk/lib/libdeflate.dll.a"
    cp "$src/libdeflate.h" "$sdk/include/"
    sed -e "s|@PREFIX@|$sdk|" -e "s|@LIBDIR@|$sdk/lib|" -e "s|@INCDIR@|$sdk/include|" -e "s|@VERSION@|1.14|" \
        "$src/libdeflate.pc.in" > "$sdk/lib/pkgconfig/libdeflate.pc"
}

yaml_cpp() {
    cmake_build "$(debian_source yaml-cpp 0.7.0)" yaml-cpp \
        -DYAML_BUILD_SHARED_LIBS=ON -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
        -DYAML_CPP_BUILD_CONTRIB=OFF
}

# Header-only here (Debian builds it as a library): the tests' HTTP servers.
cpp_httplib() {
    local src
    src=$(debian_source cpp-httplib 0.11.4)
    mkdir -p "$sdk/include" "$sdk/lib/pkgconfig"
    cp "$src/httplib.h" "$sdk/include/"
    cat > "$sdk/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$sdk
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library
Version: 0.11.4
Libs: -lws2_32
Cflags: -I\${includedir}
EOF
}

libzip() {
    cmake_build "$(debian_source libzip 1.7.3)" libzip \
        -DBUILD_SHARED_LIBS=ON -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

started=$SECONDS
step qtbase qtbase
step qtsvg qtsvg
step qtkeychain qtkeychain
step qcoro qcoro
step qrcodegen qrcodegen
step libssh libssh
step libdeflate libdeflate
step yaml-cpp yaml_cpp
step libzip libzip
step cpp-httplib cpp_httplib
sed -i "s|$sdk|\${pcfiledir}/../..|g" "$sdk"/lib/pkgconfig/*.pc

total=0
for stamp in "$sdk"/.steps/*; do
    total=$((total + $(cat "$stamp")))
done
echo "$total" > "$sdk/.complete"
rm -rf "$work"
echo "== SDK complete in $sdk (steps took $total s in all, this run $((SECONDS - started)) s)"
