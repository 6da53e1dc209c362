#!/usr/bin/env python3
"""Signs a Windows program or installer in place with Authenticode (SHA-256), when the builder
gives a key, and only then. The build runs it as it links the program and makes the installer,
with the build's options of the same names (RIDUCI_SIGN_PKCS12 and the rest), empty when unset.

Usage: sign.py [--osslsigncode PATH] [--pkcs12 PATH --password-file PATH [--timestamp-url URL]]
               [--signatures-from DIR] FILE RELEASED

  --pkcs12            the path of a PKCS#12 (.pfx) file holding the key and certificate
  --password-file     the path of a file holding its password: osslsigncode reads the password
                      there, so that it reaches no command line, no log and no CMake cache
  --timestamp-url     optional: an RFC 3161 time-stamping service to countersign with
Or, to rebuild a published release byte for byte without its key:
  --signatures-from   the folder of the published release
whose file RELEASED (the installer, or the zip that holds the program) gives its signature to
FILE, as reproducible Android builds copy theirs; osslsigncode attaches it only if it signs these
very bytes, so a rebuild that differs from the release fails here.

A key that cannot be used, or a time-stamping service that does not answer, fails with a message
and removes FILE, so that no unsigned or half-signed file passes for a signed one.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

SYSTEM_AUTHORITIES = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")


class Refused(Exception):
    """Why FILE could not be signed."""


def run(*command):
    """Runs COMMAND; returns its status and what it said, standard output and error together."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=False)
    return done.returncode, done.stdout


def published_program(zip_path, name, work):
    """Writes NAME, from the folder the published zip unpacks to, into WORK; returns its path.
    Only that member is read, and its bytes are written under a name of this script's own: a
    downloaded zip is not trusted to name a path."""
    try:
        with zipfile.ZipFile(zip_path) as archive:
            members = [member for member in archive.namelist()
                       if member.count("/") == 1 and member.startswith("riduci-")
                       and member.endswith("/" + name) and ".." not in member]
            if not members:
                raise Refused(f"{zip_path.name} in {zip_path.parent} holds no {name} in its folder")
            program = work / name
            program.write_bytes(archive.read(members[0]))
            return program
    except zipfile.BadZipFile as error:
        raise Refused(f"{zip_path.name} in {zip_path.parent} is not a zip: {error}") from error


def copy_signature(osslsigncode, file, released, published_folder, work):
    published = published_folder / released
    if not published.exists():
        raise Refused(f"the published release in {published_folder} has no {released}")
    if released.endswith(".zip"):
        published = published_program(published, file.name, work)
    signature = work / "signature"
    status, said = run(osslsigncode, "extract-signature", "-in", published, "-out", signature)
    if status != 0:
        raise Refused(f"{file.name} in the published {released} carries no signature to copy:\n"
                      f"{said}")
    # Whoever runs the program decides whether to trust the signature's certificates; a rebuild does
    # not. Here they are taken as the signature gives them, beside the system's, so osslsigncode
    # checks one thing: that the signature signs these bytes.
    status, chain = run("openssl", "pkcs7", "-inform", "DER", "-print_certs", "-in", signature)
    if status != 0:
        raise Refused(f"the signature of {file.name} in the published {released} cannot be "
                      f"read:\n{chain}")
    trusted = work / "trusted.pem"
    system = SYSTEM_AUTHORITIES.read_text() if SYSTEM_AUTHORITIES.exists() else ""
    trusted.write_text(system + chain)
    signed = work / "signed"
    status, said = run(osslsigncode, "attach-signature", "-sigin", signature, "-CAfile", trusted,
                       "-TSA-CAfile", trusted, "-in", file, "-out", signed)
    if status != 0:
        raise Refused(f"the signature of {file.name} in the published {released} does not sign "
                      f"the {file.name} built here, so the two differ: is this the release's "
                      f"commit?\n{said}")
    return signed


def sign_with_key(osslsigncode, file, work, key, password, url):
    if not password:
        raise Refused("RIDUCI_SIGN_PKCS12 is set, RIDUCI_SIGN_PASSWORD_FILE (the file with its "
                      "password) is not")
    for variable, value in (("RIDUCI_SIGN_PKCS12", key), ("RIDUCI_SIGN_PASSWORD_FILE", password)):
        if not pathlib.Path(value).is_file():
            raise Refused(f"{variable} names no file: {value}")
    timestamp = ["-ts", url] if url else []
    signed = work / "signed"
    status, said = run(osslsigncode, "sign", "-pkcs12", key, "-readpass", password, "-h", "sha256",
                       "-n", "riduci", *timestamp, "-in", file, "-out", signed)
    if status != 0 and "timestamping failed" in said:
        raise Refused(f"the time-stamping service {url} gave no time-stamp:\n{said}")
    if status != 0:
        raise Refused(f"osslsigncode refused the key in {key} (is the password in {password} its "
                      f"own?):\n{said}")
    return signed


def sign(file, released, osslsigncode, given):
    """Signs FILE in place as the options GIVEN say, or leaves it be when they say nothing."""
    by_key = bool(given.pkcs12)
    published = given.signatures_from
    if not by_key and not published:
        return None
    if not osslsigncode:
        raise Refused("osslsigncode is missing: apt-get install osslsigncode, then configure again")
    if by_key and published:
        raise Refused("RIDUCI_SIGN_PKCS12 and RIDUCI_SIGNATURES_FROM are both set: sign with a key, "
                      "or copy the published signatures, not both")
    with tempfile.TemporaryDirectory(dir=file.parent, prefix=f".{file.name}.") as folder:
        work = pathlib.Path(folder)
        if by_key:
            signed = sign_with_key(osslsigncode, file, work, given.pkcs12, given.password_file,
                                   given.timestamp_url)
        else:
            signed = copy_signature(osslsigncode, file, released, pathlib.Path(published), work)
        os.replace(signed, file)
    return "with the key" if by_key else f"with the published {released}'s signature"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--osslsigncode", default=shutil.which("osslsigncode"))
    for option in ("--pkcs12", "--password-file", "--timestamp-url", "--signatures-from"):
        parser.add_argument(option, default="")
    parser.add_argument("file", type=pathlib.Path)
    parser.add_argument("released")
    args = parser.parse_args()
    try:
        how = sign(args.file, args.released, args.osslsigncode, args)
    except Refused as why:
        args.file.unlink(missing_ok=True)
        print(f"Could not sign {args.file}: {why}", file=sys.stderr)
        return 1
    if how:
        print(f"Signed {args.file} {how}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
