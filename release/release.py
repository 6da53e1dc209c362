#!/usr/bin/env python3
"""Makes a release of the commit checked out here: every file users receive, with one SHA256SUMS
that covers them all, the same bytes on every machine.

Usage: release/release.py [--output DIR] [--work DIR] [--sign-pkcs12 FILE
                          --sign-password-file FILE [--sign-timestamp-url URL]]
                          [--sign-gpg-key KEY] [--signatures-from DIR]
       release/release.py --from-builds DIR [--output DIR]

Each file is built by its preset, with the tests off, in WORK/PRESET (build/dist-work), so the
tested builds in build/PRESET are left alone. It is put in OUTPUT (build/dist):
  the 32-bit Windows zip and installer             windows-x86
  the .deb and .tar.gz for amd64, arm64 and armhf  native, linux-arm64, linux-armhf
  the page, and the app folder for a web host      web
Three more are made here:
  the source tarball riduci-X.Y.Z.tar.gz, git archive's files of the commit
  (packaging/source_tarball.py), which is also the Debian source package's orig tarball;
  the SBOM riduci-X.Y.Z.cdx.json, which names every other file and what it holds
  (release/sbom.py);
  riduci-X.Y.Z-tools.txt, the versions of the Debian and npm packages that built it
  (release/tools.py).
The Windows build starts afresh every time, since its program is signed as it is linked. The
others rebuild only what has changed since the last release made here. Every file is dated by one
time: SOURCE_DATE_EPOCH, or else the last commit's (packaging/source_date_epoch.py). It is worked
out here once, and given to every build as SOURCE_DATE_EPOCH, which the packers read.

Signing: --sign-pkcs12 and --sign-password-file give the paths of the key's PKCS#12 file and
of its password's file. The Windows files are then signed as they are built, and time-stamped by
the service at --sign-timestamp-url if it is given. Each build gets these as its options of the
same names (RIDUCI_SIGN_PKCS12 and the rest, packaging/windows/sign.py). With --sign-gpg-key, a
key in the builder's GnuPG keyring, SHA256SUMS.asc is the sums' detached, armoured OpenPGP
signature.

With --signatures-from, the folder of a published release, the Windows files take their
signatures from it instead. Every file is then compared with the published one, and the release
fails, naming each file that differs. Before the files, it names each tool on this machine that
differs from the published release's record of its tools.

With --from-builds, nothing is built. The files are those that the tested builds in DIR/PRESET
packed, gathered as the release would hold them, so that they can be compared with a release.
"""

import argparse
import importlib.util
import os
import pathlib
import shutil
import subprocess
import sys
import time

SOURCE = pathlib.Path(__file__).resolve().parent.parent


def packaging_module(name):
    """The packaging's own NAME.py, which the build runs too."""
    found = importlib.util.spec_from_file_location(name, SOURCE / "packaging" / f"{name}.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


sums = packaging_module("sums")
source_tarball = packaging_module("source_tarball")
sys.path.insert(0, str(SOURCE / "release"))
import sbom  # noqa: E402  (beside this script)
import tools  # noqa: E402
# What each preset gives the release, as names in its build folder.
PRESETS = {
    "windows-x86": ["*.zip", "*.msi"],
    "native": ["*.deb", "*.tar.gz"],
    "linux-arm64": ["*.deb", "*.tar.gz"],
    "linux-armhf": ["*.deb", "*.tar.gz"],
    "web": ["riduci.html", "app"],
}
# The presets whose files are signed as they are built, and so are built afresh each time.
SIGNED = {"windows-x86"}


class Failed(Exception):
    pass


def run(*command, cwd=SOURCE):
    print("+", " ".join(str(word) for word in command), flush=True)
    if subprocess.run(command, cwd=cwd, check=False).returncode != 0:
        raise Failed(f"{command[0]} failed: {' '.join(str(word) for word in command)}")


def packed(folder, preset):
    """The files and folders in FOLDER that PRESET gives the release."""
    found = [path for pattern in PRESETS[preset] for path in sorted(folder.glob(pattern))]
    if not found:
        raise Failed(f"{folder} holds none of {', '.join(PRESETS[preset])}")
    return found


def build(preset, work, options):
    """Builds PRESET's files in WORK, with the tests off and the build's OPTIONS; returns what
    it packed."""
    folder = work / preset
    # What an earlier release packed there must not pass for this one's.
    for earlier in folder.glob("*") if folder.exists() else []:
        if earlier.suffix in (".zip", ".msi", ".deb") or earlier.name.endswith(".tar.gz"):
            earlier.unlink()
    run("cmake", "--preset", preset, "-B", folder, "-D", "RIDUCI_BUILD_TESTS=OFF",
        *(f"-D{name}={value}" for name, value in options.items()))
    run("cmake", "--build", folder, *(["--clean-first"] if preset in SIGNED else []))
    if preset != "web":
        run("cpack", cwd=folder)
    return packed(folder, preset)


def gather(files, output):
    for path in files:
        if path.is_dir():
            shutil.copytree(path, output / path.name)
        else:
            shutil.copyfile(path, output / path.name)


def sign_sums(output, key):
    signature = output / "SHA256SUMS.asc"
    done = subprocess.run(["gpg", "--batch", "--yes", "--local-user", key, "--armor",
                           "--detach-sign", "--output", signature, output / "SHA256SUMS"],
                          check=False)
    if done.returncode != 0:
        signature.unlink(missing_ok=True)
        raise Failed(f"gpg could not sign SHA256SUMS with the key {key}")


def compare(output, published):
    """Each file against the published one, and the sums against the published sums: a file that
    differs, on either side, is named."""
    names = [path.relative_to(output).as_posix() for path in sorted(output.rglob("*"))
             if path.is_file() and path.name != "SHA256SUMS.asc"]
    differ = []
    for name in names:
        if not (published / name).is_file():
            print(f"{name}: not in {published}, not compared")
        elif sums.sum_of(output / name) == sums.sum_of(published / name):
            print(f"{name}: the same as the published one")
        else:
            differ.append(name)
    if differ:
        raise Failed(f"These files differ from those published in {published}:\n  "
                     + "\n  ".join(differ))
    print("Rebuilt with the published signatures: every file is the published one")


def compare_tools(record, published):
    """Names each tool of this machine that differs from those the published release was built
    with, which would explain a file that then differs."""
    if not published.is_file():
        print(f"The published release has no {published.name}: its tools are not known")
        return
    differ = tools.differences(published.read_text(encoding="utf-8"),
                               record.read_text(encoding="utf-8"))
    if differ:
        print(f"{len(differ)} tools differ from those the published release was built with:\n  "
              + "\n  ".join(differ), flush=True)
    else:
        print("Every tool is the one the published release was built with", flush=True)


def published_folder(given, output):
    published = pathlib.Path(given).resolve()
    if published == output.resolve():
        raise Failed(f"the published release is named as {output}, where the rebuild goes: put "
                     "the published release in a folder of its own")
    if not (published / "SHA256SUMS").is_file():
        raise Failed(f"{published} holds no published release: it has no SHA256SUMS")
    return published


def absolute_or_empty(path):
    return str(path.absolute()) if path else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", type=pathlib.Path, default=SOURCE / "build/dist")
    parser.add_argument("--work", type=pathlib.Path, default=SOURCE / "build/dist-work")
    parser.add_argument("--sign-pkcs12", type=pathlib.Path)
    parser.add_argument("--sign-password-file", type=pathlib.Path)
    parser.add_argument("--sign-timestamp-url", default="")
    parser.add_argument("--sign-gpg-key")
    parser.add_argument("--signatures-from")
    parser.add_argument("--from-builds", type=pathlib.Path)
    args = parser.parse_args()
    output = args.output.absolute()
    published = None
    if args.signatures_from:
        published = published_folder(args.signatures_from, output)
    # Every one is given, empty when unset, so that none is left from an earlier release made in
    # the same folders.
    options = {"RIDUCI_SIGN_PKCS12": absolute_or_empty(args.sign_pkcs12),
               "RIDUCI_SIGN_PASSWORD_FILE": absolute_or_empty(args.sign_password_file),
               "RIDUCI_SIGN_TIMESTAMP_URL": args.sign_timestamp_url,
               "RIDUCI_SIGNATURES_FROM": str(published or "")}
    epoch = packaging_module("source_date_epoch").source_date_epoch(SOURCE)
    version = source_tarball.version(SOURCE)
    os.environ["SOURCE_DATE_EPOCH"] = str(epoch)  # every build below takes the one time
    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(epoch))
    print(f"Release files dated {when} (SOURCE_DATE_EPOCH={epoch})", flush=True)

    shutil.rmtree(output, ignore_errors=True)
    output.mkdir(parents=True)
    for preset in PRESETS:
        print(f"{'Gathering' if args.from_builds else 'Building'} {preset}", flush=True)
        if args.from_builds:
            files = packed(args.from_builds.absolute() / preset, preset)
        else:
            files = build(preset, args.work.absolute(), options)
        gather(files, output)
    print(f"The source tarball: {source_tarball.write(SOURCE, output).name}", flush=True)
    builds = {preset: (args.from_builds or args.work).absolute() / preset for preset in PRESETS}
    received = {path.relative_to(output).as_posix(): sums.sum_of(path)
                for path in sorted(output.rglob("*")) if path.is_file()}
    print(f"The SBOM: {sbom.write(SOURCE, output, builds, version, epoch, received).name}",
          flush=True)
    record = tools.write(SOURCE, output, version)
    print(f"The tools on record: {record.name}", flush=True)
    text = sums.write(output)
    if args.sign_gpg_key:
        sign_sums(output, args.sign_gpg_key)
    print(f"The release is in {output}:\n{text}", flush=True)
    if published:
        compare_tools(record, published / record.name)
        compare(output, published)


if __name__ == "__main__":
    try:
        main()
    except Failed as why:
        print(f"release.py: {why}", file=sys.stderr)
        sys.exit(1)
