#!/usr/bin/env bash
# Signs a release with keys made for the test, and checks what a user and a technician would:
# - a key with the wrong password fails the build with a clear message and leaves no program,
#   zip or installer behind, signed or not;
# - with the right one, osslsigncode, given the test's certificate authority, accepts the signed
#   riduci.exe in the zip and the signed installer, and refuses either once a byte has changed;
# - riduci.exe with its signature removed is the very program of a release built with no key,
#   and that release holds no signature at all;
# - gpg accepts SHA256SUMS.asc for SHA256SUMS, and sha256sum -c the files;
# - the password appears in no log;
# - the signed program passes the program's tests under Wine, when a windows-x86 build with its
#   tests is given (the emulated Wine is set up there).
# The keys live in a temporary folder, deleted at the end; none is ever kept.
#
# Usage: test/release_signing.sh [WINDOWS_X86_BUILD]
# It builds the release in the source tree (build/dist), as cmake --workflow --preset dist does.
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

# A certificate authority, and a code-signing certificate it issued, in a PKCS#12 file whose
# password is random; and an OpenPGP key in a keyring of the test's own.
(
  cd "$keys"
  openssl req -x509 -newkey rsa:3072 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=riduci test CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  openssl req -newkey rsa:3072 -nodes -keyout signer.key -out signer.csr \
    -subj "/O=Gli autori di riduci/CN=riduci test signer" 2>/dev/null
  printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile signer.ext -out signer.pem 2>/dev/null
  openssl rand -hex 16 >password
  openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.p12 \
    -passout file:password
  openssl rand -hex 16 >wrong-password
  rm ca.key signer.key
)
export GNUPGHOME=$keys/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'riduci test <test@riduci.invalid>' \
  ed25519 sign 1d 2>/dev/null
key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
password=$(cat "$keys/password")

release() {
  (cd "$source" && cmake --workflow --preset dist) >"$keys/dist.log" 2>&1
}
holds_no_password() {
  ! grep -r -q -F "$password" "$keys/dist.log" "$source/build/dist-work" "$dist" ||
    fail "the password appears in the build's log or files"
}

echo "a key with the wrong password"
if RIDUCI_SIGN_PKCS12=$keys/signer.p12 RIDUCI_SIGN_PASSWORD_FILE=$keys/wrong-password release; then
  fail "the release was built with a key whose password is wrong"
fi
grep -q "Could not sign" "$keys/dist.log" && grep -q "refused the key" "$keys/dist.log" ||
  fail "the failure does not say that the key was refused: $(tail -n 20 "$keys/dist.log")"
leftovers=$(find "$dist" "$source/build/dist-work/windows-x86" -maxdepth 1 \
  \( -name '*.exe' -o -name '*.zip' -o -name '*.msi' \) 2>/dev/null)
[ -z "$leftovers" ] || fail "a failed signing left: $leftovers"

echo "the right key, and an OpenPGP key for the sums"
RIDUCI_SIGN_PKCS12=$keys/signer.p12 RIDUCI_SIGN_PASSWORD_FILE=$keys/password \
  RIDUCI_SIGN_GPG_KEY=$key release || fail "the signed release failed: $(tail -n 20 "$keys/dist.log")"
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
  printf "\\$(printf '%03o' $(((byte + 1) % 256)))" |
    dd of="$tampered" bs=1 seek="$offset" conv=notrunc status=none
  if osslsigncode verify -CAfile "$keys/ca.pem" -in "$tampered" >/dev/null 2>&1; then
    fail "$(basename "$file") still verifies after a byte was changed"
  fi
done
echo "  osslsigncode accepts the program and the installer, and refuses them changed"
(cd "$dist" && gpg --batch --quiet --verify SHA256SUMS.asc SHA256SUMS 2>/dev/null) ||
  fail "gpg does not accept SHA256SUMS.asc"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
echo "  gpg accepts SHA256SUMS.asc, and the sums check"

if [ -n "$windows_build" ]; then
  # The program's own test, as CTest runs it there, on the signed program instead.
  python3 - "$windows_build" "$signed/riduci.exe" <<'PY' || fail "the signed program fails its tests under Wine"
import json, subprocess, sys
build, program = sys.argv[1:]
listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
command = next(test["command"] for test in json.loads(listing)["tests"] if test["name"] == "program")
sys.exit(subprocess.run(command[:-1] + [program]).returncode)
PY
  echo "  the signed program passes its tests under Wine"
fi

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
