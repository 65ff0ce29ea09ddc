#!/usr/bin/env bash
# Prepares this machine for the SSH tunnel tests and benchmark: a local account
# "tarnix" with a freshly generated password, which is written to a file only
# root can read (its path is printed). Needs root; without it nothing changes and
# the tunnel tests skip themselves.
set -euo pipefail

password_file="${TARNIX_TEST_SSH_PASSWORD_FILE:-/run/tarnix-test-ssh/password}"

if [[ $(id -u) -ne 0 ]]; then
    echo "setup-test-sshd: not root, the SSH tunnel tests will be skipped" >&2
    exit 0
fi
if [[ ! -x /usr/sbin/sshd ]]; then
    echo "setup-test-sshd: /usr/sbin/sshd missing, the SSH tunnel tests will be skipped" >&2
    exit 0
fi

# sshd's privilege separation needs this folder.
install -d -m 0755 /run/sshd
id tarnix >/dev/null 2>&1 || useradd --create-home --shell /bin/sh tarnix

install -d -m 0700 "$(dirname "$password_file")"
if [[ ! -s "$password_file" ]]; then
    (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$password_file")
fi
echo "tarnix:$(cat "$password_file")" | chpasswd
echo "$password_file"
