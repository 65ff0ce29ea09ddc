#!/usr/bin/env bash
# Builds the Debian package build/tarnix-desktop_<version>_amd64.deb and checks it:
# its control data, its files, and that apt can resolve its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb=build/tarnix-desktop_${version}_amd64.deb
rm -f "$deb"
(cd build && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }

fail() {
    echo "FAIL: $deb: $*" >&2
    exit 1
}

info=$(dpkg-deb --info "$deb")
for field in "Package: tarnix-desktop" "Version: $version" "Architecture: amd64"; do
    grep -qx " $field" <<<"$info" || fail "no '$field'"
done
# The dependencies come from the linked libraries (dpkg-shlibdeps).
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for library in libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libzip4; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
app=io.tarnix.TarnixDesktop
for path in ./usr/bin/tarnix-desktop ./usr/bin/tarnix-local-service ./usr/bin/tarnix \
    ./usr/share/man/man1/tarnix.1.gz ./usr/share/bash-completion/completions/tarnix \
    ./usr/share/zsh/vendor-completions/_tarnix ./usr/share/fish/vendor_completions.d/tarnix.fish \
    ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/$app.svg ./usr/share/icons/hicolor/256x256/apps/$app.png \
    ./usr/share/doc/tarnix-desktop/copyright ./usr/share/doc/tarnix-desktop/licenses/OFL.txt; do
    grep -qx "$path" <<<"$contents" || fail "lacks $path"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

apt-get install --simulate --no-install-recommends "./$deb" >/dev/null || fail "apt cannot install it"
echo "$deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Installed-Size\|Depends\|Recommends\):/&/p'
