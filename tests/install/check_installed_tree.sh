#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: the
# programs run, the desktop entry and the metainfo validate, and the icons and the
# licences are where desktops and Debian look for them.
# Usage: check_installed_tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
app=io.tarnix.TarnixDesktop
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tarnix-desktop bin/tarnix-local-service bin/tarnix \
    share/man/man1/tarnix.1.gz share/bash-completion/completions/tarnix \
    share/zsh/vendor-completions/_tarnix share/fish/vendor_completions.d/tarnix.fish \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/scalable/apps/$app.svg \
    share/doc/tarnix-desktop/copyright share/doc/tarnix-desktop/licenses/OFL.txt \
    share/doc/tarnix-desktop/licenses/LICENSE-material-design-icons.txt \
    share/doc/tarnix-desktop/licenses/LICENSE-simple-icons.md; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done

# Each PNG is as large as the folder it sits in says (width and height from the PNG header).
for size in 16 22 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
    [ -s "$png" ] || fail "no ${size}x${size} icon"
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$width $height" = "$size $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

output=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/tarnix-desktop" --version 2>/dev/null)
[ "$output" = "tarnix-desktop $version" ] || fail "--version printed '$output'"
"$prefix/bin/tarnix-local-service" --help | grep -q -- "--port" || fail "tarnix-local-service --help"
output=$("$prefix/bin/tarnix" --version)
[ "$output" = "tarnix $version" ] || fail "tarnix --version printed '$output'"
zcat "$prefix/share/man/man1/tarnix.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "the manual page of tarnix"
bash -n "$prefix/share/bash-completion/completions/tarnix" || fail "the bash completion of tarnix"
# The installed scripts are the ones tarnix prints.
"$prefix/bin/tarnix" completion bash | cmp -s - "$prefix/share/bash-completion/completions/tarnix" \
    || fail "tarnix completion bash differs from the installed script"

desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
grep -qx "Exec=tarnix-desktop" "$prefix/share/applications/$app.desktop" || fail "the entry starts another program"
grep -qx "Icon=$app" "$prefix/share/applications/$app.desktop" || fail "the entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null || fail "metainfo"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app.metainfo.xml" || fail "metainfo version"
echo "The installed tree of $version is complete and valid."
