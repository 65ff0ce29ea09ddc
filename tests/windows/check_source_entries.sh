#!/usr/bin/env bash
# The deb-src entries that the Windows build adds are made from the machine's own
# apt entries, in either format: a mirror, a proxy address and a keyring carry
# over; other archives, backports, disabled and commented entries do not.
# Usage: check_source_entries.sh SOURCE_DIR
set -euo pipefail
script=$1/scripts/windows/debian-source-entries.sh
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$root/etc/apt/sources.list.d"
printf 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_CODENAME=bookworm\n' > "$root/etc/os-release"

# Without any entry of the release: a clear refusal.
if message=$("$script" "$root" 2>&1); then
    fail "no entries gave: $message"
fi
[[ $message == *"no entry of Debian bookworm"*"add a deb-src entry"* ]] || fail "the refusal says: $message"

cat > "$root/etc/apt/sources.list" <<'EOF'
# deb http://deb.debian.org/debian bookworm main
deb [arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg] http://mirror.example.org/debian bookworm main contrib # local mirror
deb-src http://deb.debian.org/debian bookworm main
deb http://apt-cache.example.org:3142/deb.debian.org/debian   bookworm-updates   main
deb http://deb.debian.org/debian bookworm-backports main
deb [ trusted=yes ] http://security.example.org/debian-security bookworm-security main
deb http://deb.debian.org/debian bullseye main
EOF
cat > "$root/etc/apt/sources.list.d/other.list" <<'EOF'
deb [signed-by=/usr/share/keyrings/vendor.gpg] https://packages.vendor.example/apt stable main
EOF
cat > "$root/etc/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a snapshot of the archive
URIs: http://proxy.example.org/debian
Suites: bookworm bookworm-updates bookworm-backports
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://inline.example.org/debian
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZexample
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://disabled.example.org/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://packages.vendor.example/apt
Suites: stable
Components: main
EOF
printf 'deb http://ignored.example.org/debian bookworm main\n' > "$root/etc/apt/sources.list.d/old.list.disabled"

expected=$(cat <<'EOF'
Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main contrib
Signed-By: /etc/apt/keyrings/mirror.gpg

Types: deb-src
URIs: http://apt-cache.example.org:3142/deb.debian.org/debian
Suites: bookworm-updates
Components: main

Types: deb-src
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
Trusted: yes

Types: deb-src
Suites: bookworm bookworm-updates
URIs: http://proxy.example.org/debian
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
Suites: bookworm-security
URIs: http://inline.example.org/debian
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZexample
 -----END PGP PUBLIC KEY BLOCK-----
EOF
)
actual=$("$script" "$root") || fail "the entries were refused"
if [[ $actual != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the deb-src entries differ from the expected ones (above: expected, below: made)"
fi

# apt itself reads them without a complaint.
if command -v apt-get > /dev/null; then
    mkdir -p "$root/made" "$root/lists"
    echo "$actual" > "$root/made/debian-src.sources"
    apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$root/made" \
        -o Dir::State::Lists="$root/lists" indextargets > /dev/null 2> "$root/apt-errors" \
        || fail "apt does not read the entries: $(cat "$root/apt-errors")"
fi
echo "deb-src entries: all checks passed"
