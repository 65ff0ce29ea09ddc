#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent and silent when everything is already there.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev libxkbcommon-dev
    qcoro-qt6-dev qtkeychain-qt6-dev libssh-dev libzip-dev libyaml-cpp-dev libqrcodegencpp-dev
    libcpp-httplib-dev libssl-dev zlib1g-dev libdeflate-dev libbenchmark-dev libxcb-damage0-dev zip unzip
    xvfb xauth dbus-daemon curl openssl
    openssh-server openssh-client
    librsvg2-bin desktop-file-utils appstream dpkg-dev
    clang-14 libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
