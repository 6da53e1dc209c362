#!/usr/bin/env python3
"""Prints the time that every file of a release is dated with, in seconds since 1970.

Usage: source_date_epoch.py SOURCE_DIR

SOURCE_DATE_EPOCH when the builder sets it, as reproducible builds agree; otherwise the time of
the last commit of SOURCE_DIR, so that two builds of one commit date their files alike wherever
and whenever they run; and outside a git checkout (a source archive), the time of CMakeLists.txt
as the archive dated it. Asked at the moment a file is packed, so that a commit made after
configuring still counts.
"""

import os
import pathlib
import subprocess
import sys


def source_date_epoch(source_dir):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        try:
            epoch = subprocess.run(["git", "-C", source_dir, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, check=False).stdout.strip()
        except FileNotFoundError:
            epoch = ""
        if not epoch:
            epoch = str(int(pathlib.Path(source_dir, "CMakeLists.txt").stat().st_mtime))
    if not epoch.isascii() or not epoch.isdigit():
        raise ValueError(f"SOURCE_DATE_EPOCH must be a whole number of seconds, not '{epoch}'")
    return int(epoch)


if __name__ == "__main__":
    try:
        print(source_date_epoch(sys.argv[1]))
    except ValueError as why:
        print(f"source_date_epoch.py: {why}", file=sys.stderr)
        sys.exit(1)
