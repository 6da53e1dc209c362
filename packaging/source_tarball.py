#!/usr/bin/env python3
"""Writes the release's source tarball, riduci-X.Y.Z.tar.gz: the files of the commit checked
out, as git archive gives them, below riduci-X.Y.Z/. It is the orig tarball of the Debian source
package too.

Usage: source_tarball.py SOURCE_DIR OUTPUT_DIR

The tar is git's: every member is dated by the commit, in git's order, with its modes and line
ends fixed here. It is compressed here with no name and no time in its header. So the same
commit gives the same bytes on every machine.
Prints the tarball's path.
"""

import gzip
import pathlib
import re
import subprocess
import sys


def version(source):
    """The one version of the project, as project() in CMakeLists.txt declares it."""
    text = (pathlib.Path(source) / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*riduci\s+VERSION\s+(\S+)", text).group(1)


def write(source, output):
    name = f"riduci-{version(source)}"
    # The modes and line ends of git's tar, whatever the builder's git configuration says.
    tar = subprocess.run(["git", "-C", str(source), "-c", "tar.umask=0022", "-c", "core.autocrlf=false",
                          "-c", "core.eol=lf", "archive", "--format=tar", f"--prefix={name}/",
                          "HEAD"], capture_output=True, check=True).stdout
    tarball = pathlib.Path(output) / f"{name}.tar.gz"
    with open(tarball, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                                                   fileobj=raw, mtime=0) as compressed:
        compressed.write(tar)
    return tarball


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    print(write(sys.argv[1], sys.argv[2]))
