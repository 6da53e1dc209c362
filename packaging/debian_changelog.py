"""Writes the Debian changelog of the package, compressed, from CHANGELOG.md.

Usage: debian_changelog.py CHANGELOG.md MAINTAINER OUTPUT.gz

Each "## VERSION (YYYY-MM-DD HH:MM UTC)" section becomes one entry, its "- " items the entry's
items, whichever "### " group they are in.
The compressed file carries no name and no time, so that every build writes the same bytes.
The source package's debian/changelog is made by the same text() (packaging/debian_source.py).
"""

import datetime
import gzip
import re
import sys
import textwrap


def entries(markdown):
    """Yields (version, date, items) for each release, newest first."""
    for section in re.split(r"^## ", markdown, flags=re.M)[1:]:
        heading, _, body = section.partition("\n")
        version, when = re.fullmatch(r"(\S+) \((.+) UTC\)", heading.strip()).groups()
        # The groups' headings (### Added, ### Fixed...) are the Markdown's alone: the items
        # under them are the entry's items, in order.
        body = re.sub(r"^### .*\n", "", body, flags=re.M)
        items = [" ".join(item.split()) for item in re.split(r"^- ", body, flags=re.M)[1:]]
        released = datetime.datetime.fromisoformat(when).replace(tzinfo=datetime.timezone.utc)
        yield version, released, items


def text(markdown, maintainer, revision=""):
    """The Debian changelog of MARKDOWN's releases, each of the Debian REVISION given (none for
    CPack's .deb, "-1" for the source package's)."""
    text = ""
    for version, released, items in entries(markdown):
        text += f"riduci ({version}{revision}) unstable; urgency=medium\n\n"
        for item in items:
            text += textwrap.fill(item.replace("`", ""), width=78, initial_indent="  * ",
                                  subsequent_indent="    ") + "\n"
        text += f"\n -- {maintainer}  {released.strftime('%a, %d %b %Y %H:%M:%S %z')}\n\n"
    return text.rstrip("\n") + "\n"


def main():
    source, maintainer, output = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        markdown = f.read()
    with open(output, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                                                  fileobj=raw, mtime=0) as compressed:
        compressed.write(text(markdown, maintainer).encode())


if __name__ == "__main__":
    main()
