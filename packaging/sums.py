#!/usr/bin/env python3
"""Writes SHA256SUMS, the one list of sums of every place that ships files.

Usage: sums.py FOLDER [FILE...]

FOLDER/SHA256SUMS gets a line for each FILE (a path, or a name in FOLDER), in the format
sha256sum -c reads. A line names the file by its own name, as it is published beside the sums:
CPack names its packages where it makes them, before it copies them into FOLDER. The lines
already there for other files are kept, so each of CPack's generators adds its packages to what
the others wrote. Without FILEs, it lists every file below FOLDER by its path there, and the list
replaces any earlier one: that is a release. The lines are sorted as in any locale.
"""

import hashlib
import pathlib
import sys

NAME = "SHA256SUMS"


def sum_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def read(folder):
    """The lines of FOLDER's SHA256SUMS, by the name each sums, or none if it has none."""
    sums = pathlib.Path(folder) / NAME
    if not sums.exists():
        return {}
    lines = sums.read_text(encoding="utf-8").splitlines()
    return {line.split("  ", 1)[1]: line for line in lines if "  " in line}


def write(folder, files=None):
    """Writes FOLDER's SHA256SUMS for FILES, or for every file below FOLDER when FILES is None;
    returns its text."""
    folder = pathlib.Path(folder)
    if files is None:
        lines = {}
        named = {path.relative_to(folder).as_posix(): path for path in folder.rglob("*")
                 if path.is_file() and path.relative_to(folder).as_posix() != NAME}
    else:
        lines = read(folder)
        named = {pathlib.Path(file).name: folder / file for file in files}
    for name, path in named.items():
        lines[name] = f"{sum_of(path)}  {name}"
    text = "".join(f"{lines[name]}\n" for name in sorted(lines, key=lambda n: n.encode()))
    (folder / NAME).write_text(text, encoding="utf-8", newline="\n")
    return text


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    write(sys.argv[1], sys.argv[2:] or None)
