#!/usr/bin/env python3
"""Builds the Windows installer with wixl, the same bytes on every machine: the files it packs,
its product code, its package code and its times all follow the sources, never the machine or
the clock.

Usage: installer.py --version X.Y.Z --description TEXT --manufacturer NAME --program EXE
                    --folder DIR --source-dir DIR --wixl PATH --msiinfo PATH --msibuild PATH
                    OUTPUT

FOLDER holds riduci.wxs and the rest of what it installs: LEGGIMI.txt, LICENSE, riduci.ico. The
build signs OUTPUT afterwards (sign.py beside this script), when the builder gives a key.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import uuid

HERE = pathlib.Path(__file__).resolve().parent
# riduci's code, which never changes: how Windows knows that a newer riduci replaces an older one.
UPGRADE_CODE = uuid.UUID("fb645653-338b-4317-b00e-45f0696c5efa")
FILES = ["riduci.wxs", "LEGGIMI.txt", "LICENSE", "riduci.ico"]
# The summary's title, which Explorer's Properties show under Details: wixl writes its own, in
# English, whatever the package's language.
TITLE = "Database di installazione"


def epoch_of(source_dir):
    said = subprocess.run([sys.executable, HERE.parent / "source_date_epoch.py", source_dir],
                          capture_output=True, text=True, check=True)
    return int(said.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    for option in ("version", "description", "manufacturer", "program", "folder", "source-dir",
                   "wixl", "msiinfo", "msibuild"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("output", type=pathlib.Path)
    args = parser.parse_args()
    epoch = epoch_of(args.source_dir)
    output = args.output.absolute()

    # The cabinet inside dates each file by its modification time, so wixl packs copies dated by
    # the epoch. Dates inside an MSI have no zone; wixl and msibuild read them in UTC.
    stage = output.with_name(output.name + ".files")
    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir(parents=True)
    for name in FILES:
        shutil.copyfile(pathlib.Path(args.folder, name), stage / name)
    shutil.copyfile(args.program, stage / "riduci.exe")
    for name in [*FILES, "riduci.exe"]:
        os.utime(stage / name, (epoch, epoch))
    utc = {**os.environ, "TZ": "UTC"}

    def msitool(*command, **options):
        return subprocess.run(command, cwd=stage, env=utc, check=True, **options)

    # The product code names this version of riduci to Windows. So it is the same in every build of
    # the version, and another in the next: a newer version still replaces an older one, through the
    # upgrade code. The package code names this very package, so it follows the sources' time too.
    # Both are name-based UUIDs in the upgrade code's namespace.
    product_code = str(uuid.uuid5(UPGRADE_CODE, f"riduci {args.version}")).upper()
    package_code = str(uuid.uuid5(UPGRADE_CODE, f"riduci {args.version} {epoch}")).upper()
    msitool(args.wixl, "--arch", "x86", "-D", f"Version={args.version}",
            "-D", f"ProductCode={product_code}", "-D", f"UpgradeCode={UPGRADE_CODE}",
            "-D", f"Description={args.description}", "-D", f"Manufacturer={args.manufacturer}",
            "-D", "Program=riduci.exe",
            "-D", "Leggimi=LEGGIMI.txt", "-D", "Licence=LICENSE", "-D", "Icon=riduci.ico",
            "--output", output, "riduci.wxs")

    # The summary as wixl wrote it, but for the title, the package code, its times, and the
    # language: wixl declares every package US English, and Windows reads the language from the
    # template.
    summary = msitool(args.msiinfo, "export", output, "_SummaryInformation",
                      capture_output=True).stdout
    when = time.strftime("%Y/%m/%d %H:%M:%S", time.gmtime(epoch)).encode()
    summary = re.sub(rb"\n2\t[^\n]*", b"\n2\t" + TITLE.encode("cp1252"), summary)
    summary = re.sub(rb"\n7\t[^\n]*", b"\n7\tIntel;1040", summary)
    summary = re.sub(rb"\n9\t[^\n]*", b"\n9\t{" + package_code.encode() + b"}", summary)
    summary = re.sub(rb"\n(1[23])\t[^\n]*", lambda found: b"\n" + found[1] + b"\t" + when,
                     summary)
    (stage / "_SummaryInformation.idt").write_bytes(summary)
    msitool(args.msibuild, output, "-i", "_SummaryInformation.idt")
    shutil.rmtree(stage)


if __name__ == "__main__":
    main()
