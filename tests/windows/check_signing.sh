#!/usr/bin/env bash
# Signs a tiny Windows program (built here with MinGW) the way the Windows build
# signs its programs, with a certificate made here, and checks the signatures
# with osslsigncode: SHA-256, the password from a variable or from a file, a time
# stamp only when a server is given (one on 127.0.0.1, answering with openssl ts),
# and a wrong or missing password refused with the program left as it was.
# Usage: check_signing.sh SOURCE_DIR
# Exit status 77 (skipped) when osslsigncode, openssl, python3 or MinGW's gcc is missing.
set -euo pipefail
sign=$1/scripts/windows/sign.sh
for tool in osslsigncode openssl python3 x86_64-w64-mingw32-gcc; do
    command -v "$tool" > /dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
server_pid=
trap '[[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A certificate authority, a code-signing certificate and a time-stamping one.
quiet() { "$@" > /dev/null 2>&1 || fail "$*"; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test CA" -keyout ca.key -out ca.pem \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign
issue() { # name usage
    quiet openssl req -newkey rsa:2048 -nodes -subj "/CN=Test $1" -keyout "$1.key" -out "$1.csr"
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,%s\n' "$2" \
        > "$1.ext"
    quiet openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$1.ext" \
        -out "$1.pem"
}
issue signer codeSigning
issue tsa timeStamping
password='pass word$1 "quoted"'
printf '%s' "$password" > password.txt
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -passout file:password.txt \
    -out signer.p12

printf 'int main(void) { return 0; }\n' > tiny.c
x86_64-w64-mingw32-gcc -Os -s -o tiny.exe tiny.c || fail "MinGW's gcc made no program"
copy() { cp tiny.exe "$1.exe"; }

verify() { # program [time-stamp CA]
    local options=(-in "$1" -CAfile ca.pem)
    [[ -n ${2:-} ]] && options+=(-TSA-CAfile "$2")
    osslsigncode verify "${options[@]}" > "$1.verify" 2>&1 || fail "$1 does not verify: $(cat "$1.verify")"
    grep -qi 'digest algorithm.*sha256' "$1.verify" || fail "$1 is not signed with SHA-256: $(cat "$1.verify")"
}

# The password from the variable, no time stamp.
copy from-variable
TARNIX_SIGN_PASSWORD=$password "$sign" --pkcs12 signer.p12 from-variable.exe > signing.log 2>&1 \
    || fail "signing with the password in a variable: $(cat signing.log)"
verify from-variable.exe
grep -q 'Timestamp time:' from-variable.exe.verify && fail "a time stamp without a server"
grep -qF "$password" signing.log && fail "the password was printed"

# The password from a file; two programs in one run.
copy from-file-1
copy from-file-2
TARNIX_SIGN_PASSWORD_FILE=password.txt "$sign" --pkcs12 signer.p12 from-file-1.exe from-file-2.exe > /dev/null \
    || fail "signing with the password in a file"
verify from-file-1.exe
verify from-file-2.exe

# A wrong password: refused, with the program as it was.
copy wrong
if TARNIX_SIGN_PASSWORD=wrong "$sign" --pkcs12 signer.p12 wrong.exe > wrong.log 2>&1; then
    fail "a wrong password signed"
fi
grep -q "signing wrong.exe failed" wrong.log || fail "the failure says: $(cat wrong.log)"
cmp -s wrong.exe tiny.exe || fail "a failed signing changed the program"

# No password at all, or a password as an argument: refused before anything is signed.
copy none
if message=$(env -u TARNIX_SIGN_PASSWORD -u TARNIX_SIGN_PASSWORD_FILE "$sign" --pkcs12 signer.p12 none.exe 2>&1); then
    fail "signed without a password"
fi
[[ $message == *"set TARNIX_SIGN_PASSWORD or TARNIX_SIGN_PASSWORD_FILE"* ]] || fail "no password says: $message"
if "$sign" --pkcs12 signer.p12 --password "$password" none.exe > /dev/null 2>&1; then
    fail "a password was taken from the command line"
fi
cmp -s none.exe tiny.exe || fail "a refused signing changed the program"

# A time stamp from a server on 127.0.0.1 when one is given.
cat > tsa.cnf <<'EOF'
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = tsa-serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
echo 01 > tsa-serial
cat > tsa.py <<'EOF'
import http.server, subprocess, sys

class TimeStamps(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        reply = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", "/dev/stdin",
                                "-signer", "tsa.pem", "-inkey", "tsa.key", "-chain", "ca.pem", "-out", "/dev/stdout"],
                               input=query, capture_output=True, check=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *arguments):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), TimeStamps)
print(server.server_port, flush=True)
server.serve_forever()
EOF
python3 tsa.py > tsa.port &
server_pid=$!
for _ in $(seq 50); do [[ -s tsa.port ]] && break; sleep 0.1; done
[[ -s tsa.port ]] || fail "the time-stamp server did not start"
copy stamped
TARNIX_SIGN_PASSWORD=$password "$sign" --pkcs12 signer.p12 --timestamp "http://127.0.0.1:$(cat tsa.port)/" \
    stamped.exe > stamped.log 2>&1 || fail "signing with a time stamp: $(cat stamped.log)"
verify stamped.exe ca.pem
grep -q 'Timestamp time:' stamped.exe.verify || fail "no time stamp in the signature: $(cat stamped.exe.verify)"

echo "signing: all checks passed"
