#!/usr/bin/env python3
"""Writes the files of the Debian source package that are made from the project's own:
debian/changelog from CHANGELOG.md, and debian/copyright from LICENSE. dpkg-buildpackage reads
both from the tree, before any build, so they are committed; the source package's build checks
that they are current, and stops otherwise, naming this script.

Usage: debian_source.py [--check] SOURCE_DIR

Each release of CHANGELOG.md is one entry, of the Debian revision 1 of that version, signed by
debian/control's maintainer at the release's time. debian/copyright is in Debian's machine-
readable form (DEP-5), its licence text LICENSE's. With --check, nothing is written: it fails,
naming each file that differs from what it would write.
"""

import importlib.util
import pathlib
import re
import sys


def packaging_module(name):
    path = pathlib.Path(__file__).resolve().parent / f"{name}.py"
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def copyright_file(licence, maintainer):
    """DEP-5's copyright file, with LICENSE's holder and text."""
    name, holder, text = re.fullmatch(r"(.+?) License\n\nCopyright \(c\) ([^\n]+)\n\n(.+?)\n*",
                                      licence, re.S).groups()
    spdx = {"MIT": "Expat"}[name]
    body = "\n".join(f" {line}" if line else " ." for line in text.split("\n"))
    return ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            f"Upstream-Name: riduci\nUpstream-Contact: {maintainer}\n\n"
            f"Files: *\nCopyright: {holder}\nLicense: {spdx}\n{body}\n")


def files(source):
    control = packaging_module("debian_control").package(
        (source / "debian/control").read_text(encoding="utf-8"))
    changelog = packaging_module("debian_changelog").text(
        (source / "CHANGELOG.md").read_text(encoding="utf-8"), control["Maintainer"],
        revision="-1")
    return {"debian/changelog": changelog,
            "debian/copyright": copyright_file((source / "LICENSE").read_text(encoding="utf-8"),
                                               control["Maintainer"])}


def main():
    check = sys.argv[1:2] == ["--check"]
    arguments = sys.argv[2:] if check else sys.argv[1:]
    if len(arguments) != 1:
        sys.exit(__doc__)
    source = pathlib.Path(arguments[0])
    stale = []
    for name, text in files(source).items():
        path = source / name
        if not check:
            path.write_text(text, encoding="utf-8")
        elif not path.exists() or path.read_text(encoding="utf-8") != text:
            stale.append(name)
    if stale:
        sys.exit(f"debian_source.py: {', '.join(stale)}: not what CHANGELOG.md, debian/control "
                 "and LICENSE make; run python3 packaging/debian_source.py . and commit")


if __name__ == "__main__":
    main()
