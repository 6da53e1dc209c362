#!/usr/bin/env python3
"""Writes riduci's AppStream metainfo, what software centres list it by, from what the project
says of itself elsewhere.

Usage: metainfo.py TEMPLATE DESKTOP_ENTRY debian/control LICENSE CHANGELOG.md OUTPUT

It takes:
- from the menu entry DESKTOP_ENTRY, the name, the summary in English and Italian (its comments),
  the categories, and the launchable entry by its file name;
- from debian/control, the Debian package's long description as the English one, a paragraph
  for each of its paragraphs;
- from LICENSE's first line, the licence;
- from CHANGELOG.md, every release with its day.
TEMPLATE holds the rest, the Italian description among it.
"""

import importlib.util
import pathlib
import re
import sys
from xml.sax.saxutils import escape


def packaging_module(name):
    """The packaging's own NAME.py: the reader of CHANGELOG.md that the Debian changelog is made
    with, and that of debian/control."""
    path = pathlib.Path(__file__).resolve().parent.parent / f"{name}.py"
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def desktop_keys(text):
    """The keys of a menu entry's [Desktop Entry] group, with their values."""
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line
                and not line.startswith("#"))


# The licences' names as LICENSE's first line gives them, and their SPDX identifiers.
LICENCES = {"MIT License": "MIT"}


def metainfo(template, desktop_name, desktop, control, licence, changelog):
    keys = desktop_keys(desktop)
    reader = packaging_module("debian_control")
    _, description = reader.description(reader.package(control))
    paragraphs = [" ".join(paragraph.split()) for paragraph in re.split(r"\n\s*\n", description)]
    releases = [f'    <release version="{version}" date="{released.date().isoformat()}"/>'
                for version, released, _ in packaging_module("debian_changelog").entries(changelog)]
    fields = {
        "name": keys["Name"],
        "summary": keys["Comment"],
        "summary_it": keys["Comment[it]"],
        "description": "\n".join(f"    <p>{escape(paragraph)}</p>" for paragraph in paragraphs
                                 if paragraph),
        "desktop_id": desktop_name,
        "categories": "\n".join(f"    <category>{escape(category)}</category>"
                                for category in keys["Categories"].split(";") if category),
        "licence": LICENCES[licence.splitlines()[0].strip()],
        "releases": "\n".join(releases),
    }
    return re.sub(r"@(\w+)@", lambda name: fields[name.group(1)]
                  if name.group(1) in ("description", "categories", "releases")
                  else escape(fields[name.group(1)]), template)


def main():
    template, desktop, control, licence, changelog, output = map(pathlib.Path, sys.argv[1:])
    text = metainfo(template.read_text(encoding="utf-8"), desktop.name,
                    desktop.read_text(encoding="utf-8"), control.read_text(encoding="utf-8"),
                    licence.read_text(encoding="utf-8"), changelog.read_text(encoding="utf-8"))
    output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main()
