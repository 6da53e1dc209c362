#!/usr/bin/env python3
"""Reads debian/control, the one place of what both the source package and CPack's .deb say of
riduci: the maintainer, the section and priority, the summary and the description.

Usage: debian_control.py debian/control OUTPUT.cmake

OUTPUT.cmake sets riduci_maintainer, riduci_section and riduci_priority from the fields of the
binary package riduci, or else of the source package. From its Description it sets
riduci_summary (the first line) and riduci_description (the rest, its paragraphs parted by an
empty line).
"""

import pathlib
import re
import sys


def stanzas(text):
    """Each paragraph of a deb822 file as a dict, continuation lines joined with newlines."""
    for block in re.split(r"\n\s*\n", text.strip()):
        fields = {}
        field = None
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t"):
                fields[field] += "\n" + line[1:]
            else:
                field, _, value = line.partition(":")
                fields[field] = value.strip()
        yield fields


def package(text, name="riduci"):
    """The binary package NAME's fields, over those of the source package."""
    source, *binaries = stanzas(text)
    found, = (fields for fields in binaries if fields["Package"] == name)
    return {**source, **found}


def description(fields):
    """The summary and the long description, its paragraphs parted by an empty line."""
    summary, _, rest = fields["Description"].partition("\n")
    lines = ["" if line == "." else line for line in rest.split("\n")]
    return summary, "\n".join(lines)


def quoted(value):
    return '"' + re.sub(r'([\\"$])', r"\\\1", value) + '"'


def main():
    control, output = map(pathlib.Path, sys.argv[1:])
    fields = package(control.read_text(encoding="utf-8"))
    summary, long = description(fields)
    lines = [f"set(riduci_{name.lower()} {quoted(fields[name])})"
             for name in ("Maintainer", "Section", "Priority")]
    lines += [f"set(riduci_summary {quoted(summary)})",
              f"set(riduci_description {quoted(long)})"]
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main()
