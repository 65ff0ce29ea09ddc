#!/usr/bin/env bash
# Signs Windows programs in place with an Authenticode signature (SHA-256) made by
# osslsigncode from the certificate and key of a PKCS#12 file. Its password comes
# from TARNIX_SIGN_PASSWORD, or from the file that TARNIX_SIGN_PASSWORD_FILE names,
# never from an argument, which anyone on the machine could read in the process list.
#
# usage: scripts/windows/sign.sh --pkcs12 FILE [--timestamp URL] [--check] PROGRAM...
#   --pkcs12 FILE    the certificate, its chain and its key
#   --timestamp URL  an RFC 3161 time-stamp server; without one the signature has
#                    no time stamp (and is valid only while the certificate is)
#   --check          only check that the file and a password are there
set -euo pipefail

pkcs12=
timestamp=
check_only=false
while [[ $# -gt 0 ]]; do
    case $1 in
        --pkcs12) pkcs12=$2; shift 2 ;;
        --timestamp) timestamp=$2; shift 2 ;;
        --check) check_only=true; shift ;;
        -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [[ -z $pkcs12 ]]; then
    echo "no --pkcs12 FILE given (see --help)" >&2
    exit 2
fi
if [[ ! -f $pkcs12 ]]; then
    echo "no such PKCS#12 file: $pkcs12" >&2
    exit 2
fi
# The password stays out of the programs' environment and never touches a file.
password=${TARNIX_SIGN_PASSWORD:-}
unset TARNIX_SIGN_PASSWORD
password_file=${TARNIX_SIGN_PASSWORD_FILE:-}
if [[ -z $password && -z $password_file ]]; then
    echo "no password for $pkcs12: set TARNIX_SIGN_PASSWORD or TARNIX_SIGN_PASSWORD_FILE" >&2
    exit 2
fi
if [[ -n $password_file && ! -r $password_file ]]; then
    echo "cannot read the password file $password_file" >&2
    exit 2
fi
if $check_only; then
    exit 0
fi
if [[ $# -eq 0 ]]; then
    echo "no program to sign (see --help)" >&2
    exit 2
fi

signed=$(mktemp -d)
trap 'rm -rf "$signed"' EXIT
options=(-pkcs12 "$pkcs12" -h sha256 -n "Tarnix")
if [[ -n $timestamp ]]; then
    options+=(-ts "$timestamp")
fi
# A password from the variable goes through a pipe, which osslsigncode reads like a file.
readpass=/dev/fd/3
if [[ -z $password ]]; then
    readpass=$password_file
fi
for program in "$@"; do
    out=$signed/$(basename "$program")
    if ! osslsigncode sign "${options[@]}" -readpass "$readpass" -in "$program" -out "$out" \
        > "$signed/log" 2>&1 3< <(printf '%s' "$password"); then
        echo "signing $program failed:" >&2
        sed 's/^/  /' "$signed/log" >&2
        exit 1
    fi
    # In place, keeping the file's mode.
    cat "$out" > "$program"
    echo "signed $program${timestamp:+ (time stamp from $timestamp)}"
done
