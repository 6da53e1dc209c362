#!/usr/bin/env bash
# Signs a release with keys made for the test, and checks what a user and a technician would:
# - a key with the wrong password, or a time-stamping service that cannot be reached, fails the
#   build with a clear message and leaves no program, zip or installer behind, signed or not;
# - with the right one, osslsigncode, given the test's certificate authority, accepts the signed
#   riduci.exe in the zip and the signed installer, and refuses either once a byte has changed;
# - both carry a time-stamp from the test's own authority (openssl ts, answering over HTTP on
#   127.0.0.1), and so verify at a date after their certificate has expired, where a signature
#   without one does not;
# - the release rebuilt with no key, its signatures copied from the signed one, is that release
#   byte for byte, and its SHA256SUMS checks; a published file changed by one byte is named;
# - riduci.exe with its signature removed is the very program of a release built with no key,
#   and that release holds no signature at all;
# - gpg accepts SHA256SUMS.asc for SHA256SUMS, and sha256sum -c the files;
# - the password appears in no log;
# - the signed program passes the program's tests under Wine, when a windows-x86 build with its
#   tests is given (the emulated Wine is set up there).
# The keys live in a temporary folder, deleted at the end; none is ever kept.
#
# Usage: test/release/release_signing.sh [WINDOWS_X86_BUILD]
# It builds the release in the source tree (build/dist), as release/release.py does.
set -euo pipefail
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
windows_build=${1:-}
dist=$source/build/dist
keys=$(mktemp -d /tmp/riduci-keys.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$keys"' EXIT
fail() {
  echo "release_signing.sh: $*" >&2
  exit 1
}

# A certificate authority, a code-signing certificate it issued for two days, in a PKCS#12 file
# whose password is random, and a time-stamping certificate it issued for a year; and an OpenPGP
# key in a keyring of the test's own.
(
  cd "$keys"
  openssl req -x509 -newkey rsa:3072 -nodes -keyout ca.key -out ca.pem -days 400 \
    -subj "/CN=riduci test CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  issue() {  # NAME SUBJECT DAYS EXTENDED-KEY-USAGE
    openssl req -newkey rsa:3072 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
    printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$4" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days "$3" \
      -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  }
  issue signer "/O=Gli autori di riduci/CN=riduci test signer" 2 codeSigning
  issue tsa "/CN=riduci test time-stamping authority" 365 critical,timeStamping
  openssl rand -hex 16 >password
  openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.p12 \
    -passout file:password
  openssl rand -hex 16 >wrong-password
  rm ca.key signer.key
  mkdir authority && mv tsa.pem tsa.key authority/ && cp ca.pem authority/
)
# The signing certificate has expired by then; the time-stamping one has not.
expired=$(($(date +%s) + 10 * 24 * 3600))
export GNUPGHOME=$keys/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'riduci test <test@riduci.invalid>' \
  ed25519 sign 1d 2>/dev/null
key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
password=$(cat "$keys/password")

# The time-stamping authority, until the test ends.
coproc authority { exec python3 "$source/test/release/support/timestamp_authority.py" "$keys/authority"; }
# shellcheck disable=SC2154 # coproc names the authority's pid authority_PID
trap 'kill "$authority_PID" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$keys"' EXIT
read -r -t 30 timestamp_url <&"${authority[0]}" || fail "the time-stamping authority did not start"

release() {
  python3 "$source/release/release.py" "$@" >"$keys/dist.log" 2>&1
}
no_windows_files_left() {
  local leftovers
  leftovers=$(find "$dist" "$source/build/dist-work/windows-x86" -maxdepth 1 \
    \( -name '*.exe' -o -name '*.zip' -o -name '*.msi' \) 2>/dev/null)
  [ -z "$leftovers" ] || fail "a failed signing left: $leftovers"
}
holds_no_password() {
  ! grep -r -q -F "$password" "$keys/dist.log" "$source/build/dist-work" "$dist" ||
    fail "the password appears in the build's log or files"
}

echo "a key with the wrong password"
if release --sign-pkcs12 "$keys/signer.p12" --sign-password-file "$keys/wrong-password"; then
  fail "the release was built with a key whose password is wrong"
fi
if ! grep -q "Could not sign" "$keys/dist.log" || ! grep -q "refused the key" "$keys/dist.log"; then
  fail "the failure does not say that the key was refused: $(tail -n 20 "$keys/dist.log")"
fi
no_windows_files_left

echo "a time-stamping service that cannot be reached"
# A port that was free a moment ago, so that nothing answers on it.
unreachable=http://127.0.0.1:$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')/
if release --sign-pkcs12 "$keys/signer.p12" --sign-password-file "$keys/password" \
  --sign-timestamp-url "$unreachable"; then
  fail "the release was built though its time-stamping service could not be reached"
fi
grep -q "time-stamping service $unreachable gave no time-stamp" "$keys/dist.log" ||
  fail "the failure does not name the time-stamping service: $(tail -n 20 "$keys/dist.log")"
no_windows_files_left

echo "the right key, time-stamped, and an OpenPGP key for the sums"
release --sign-pkcs12 "$keys/signer.p12" --sign-password-file "$keys/password" \
  --sign-timestamp-url "$timestamp_url" --sign-gpg-key "$key" ||
  fail "the signed release failed: $(tail -n 20 "$keys/dist.log")"
holds_no_password
signed=$keys/signed
mkdir "$signed"
cp "$dist"/riduci-*-win32.msi "$signed/riduci.msi"
unzip -q -j "$dist"/riduci-*-win32.zip '*/riduci.exe' -d "$signed"
for file in "$signed/riduci.exe" "$signed/riduci.msi"; do
  osslsigncode verify -CAfile "$keys/ca.pem" -in "$file" >"$keys/verify.log" 2>&1 ||
    fail "$(basename "$file") is not signed by the test's key: $(cat "$keys/verify.log")"
  grep -q 'riduci test signer' "$keys/verify.log" || fail "$(basename "$file"): another signer"
  # One byte changed past the headers, in what the signature covers.
  tampered=$keys/tampered-$(basename "$file")
  cp "$file" "$tampered"
  offset=$(($(stat -c %s "$file") / 3))
  byte=$(od -An -tu1 -j "$offset" -N1 "$tampered" | tr -d ' ')
  printf '%b' "\\$(printf '%03o' $(((byte + 1) % 256)))" |
    dd of="$tampered" bs=1 seek="$offset" conv=notrunc status=none
  if osslsigncode verify -CAfile "$keys/ca.pem" -in "$tampered" >/dev/null 2>&1; then
    fail "$(basename "$file") still verifies after a byte was changed"
  fi
done
echo "  osslsigncode accepts the program and the installer, and refuses them changed"
for file in "$signed/riduci.exe" "$signed/riduci.msi"; do
  osslsigncode verify -CAfile "$keys/ca.pem" -TSA-CAfile "$keys/ca.pem" -time "$expired" \
    -in "$file" >"$keys/verify.log" 2>&1 ||
    fail "$(basename "$file") does not verify after its certificate expired: $(cat "$keys/verify.log")"
  grep -q 'Timestamp Server Signature verification: ok' "$keys/verify.log" ||
    fail "$(basename "$file") carries no time-stamp: $(cat "$keys/verify.log")"
done
[ "$(wc -l <"$keys/authority/requests.log")" = 2 ] ||
  fail "the time-stamping authority was not asked once for each file: $(cat "$keys/authority/requests.log")"
# The same program signed with no time-stamp, for contrast: at that date its signature fails.
osslsigncode remove-signature -in "$signed/riduci.exe" -out "$keys/bare.exe" >/dev/null
osslsigncode sign -pkcs12 "$keys/signer.p12" -readpass "$keys/password" -h sha256 \
  -in "$keys/bare.exe" -out "$keys/untimed.exe" >/dev/null
if osslsigncode verify -CAfile "$keys/ca.pem" -time "$expired" -in "$keys/untimed.exe" \
  >"$keys/verify.log" 2>&1; then
  fail "a signature with no time-stamp verifies after its certificate expired"
fi
grep -q 'certificate has expired' "$keys/verify.log" ||
  fail "the untimed signature failed for another reason: $(cat "$keys/verify.log")"
echo "  both are time-stamped and verify after the certificate has expired; untimed, it does not"
(cd "$dist" && gpg --batch --quiet --verify SHA256SUMS.asc SHA256SUMS 2>/dev/null) ||
  fail "gpg does not accept SHA256SUMS.asc"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
echo "  gpg accepts SHA256SUMS.asc, and the sums check"

if [ -n "$windows_build" ]; then
  # The program's own test, as CTest runs it there, on the signed program instead.
  python3 - "$windows_build" "$signed/riduci.exe" <<'PY' || fail "the signed program fails its tests under Wine"
import json, os, subprocess, sys
build, program = sys.argv[1:]
listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
test = next(test for test in json.loads(listing)["tests"] if test["name"] == "program")
environment = next((property["value"] for property in test.get("properties", [])
                    if property["name"] == "ENVIRONMENT"), [])
env = {**os.environ, **dict(pair.split("=", 1) for pair in environment)}
sys.exit(subprocess.run(test["command"][:-1] + [program], env=env).returncode)
PY
  echo "  the signed program passes its tests under Wine"
fi

echo "no key, the signatures copied from the signed release"
published=$keys/published
cp -r "$dist" "$published"
release --signatures-from "$published" ||
  fail "the release rebuilt with the published signatures failed: $(tail -n 20 "$keys/dist.log")"
diff -r --exclude=SHA256SUMS.asc "$published" "$dist" ||
  fail "the release rebuilt with the published signatures differs from the published one"
(cd "$dist" && sha256sum --quiet -c "$published/SHA256SUMS") ||
  fail "the published SHA256SUMS does not check the rebuilt release"
echo "  every file is the published one, and the published SHA256SUMS checks"
msi=$(basename "$published"/riduci-*-win32.msi)
offset=$(($(stat -c %s "$published/$msi") / 3))
byte=$(od -An -tu1 -j "$offset" -N1 "$published/$msi" | tr -d ' ')
printf '%b' "\\$(printf '%03o' $(((byte + 1) % 256)))" |
  dd of="$published/$msi" bs=1 seek="$offset" conv=notrunc status=none
if release --signatures-from "$published"; then
  fail "a release rebuilt against a published installer that was changed passed"
fi
# Named as a file that differs, or, where the byte fell in its signature, as one whose
# signature does not sign the installer built here.
grep -q -E "^ +$msi\$|Could not sign [^ ]*/$msi:" "$keys/dist.log" ||
  fail "the changed $msi is not named: $(tail -n 20 "$keys/dist.log")"
echo "  a published installer changed by one byte is named"

echo "no key"
release || fail "the release without a key failed: $(tail -n 20 "$keys/dist.log")"
[ ! -e "$dist/SHA256SUMS.asc" ] || fail "a release built with no key has SHA256SUMS.asc"
unzip -q -j "$dist"/riduci-*-win32.zip '*/riduci.exe' -d "$keys/unsigned"
if osslsigncode extract-signature -in "$keys/unsigned/riduci.exe" -out "$keys/none" >/dev/null 2>&1; then
  fail "a release built with no key has a signed riduci.exe"
fi
osslsigncode remove-signature -in "$signed/riduci.exe" -out "$keys/removed.exe" >/dev/null
cmp "$keys/removed.exe" "$keys/unsigned/riduci.exe" ||
  fail "riduci.exe with its signature removed is not the program built with no key"
echo "  unsigned, and riduci.exe less its signature is that very program"
