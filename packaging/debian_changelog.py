"""Writes the Debian changelog of the package, compressed, from CHANGELOG.md.

Usage: debian_changelog.py CHANGELOG.md MAINTAINER OUTPUT.gz

Each "## [VERSION] - YYYY-MM-DD" section becomes one entry, its "- " items the entry's items,
whichever "### " group they are in. "## [Unreleased]" is left out: it is no release yet.
An entry needs a time of day, and CHANGELOG.md gives only the day: each release is dated at
00:00 UTC, and each later one of the same day a minute after the one before. So each entry is
later than the one below it, as lintian asks, and the time comes from this file alone, which a
source tarball has too.
The compressed file carries no name and no time, so that every build writes the same bytes.
The source package's debian/changelog is made by the same text() (packaging/debian_source.py).
"""

import datetime
import gzip
import re
import sys
import textwrap


def entries(markdown):
    """Yields (version, time, items) for each release, newest first: TIME as the Debian entry
    is dated."""
    releases = []
    for section in re.split(r"^## ", markdown, flags=re.M)[1:]:
        heading, _, body = section.partition("\n")
        if heading.strip() == "[Unreleased]":
            continue
        version, day = re.fullmatch(r"\[(\S+)\] - (\d{4}-\d{2}-\d{2})", heading.strip()).groups()
        # The groups' headings (### Added, ### Fixed...) are the Markdown's alone: the items
        # under them are the entry's items, in order.
        body = re.sub(r"^### .*\n", "", body, flags=re.M)
        items = [" ".join(item.split()) for item in re.split(r"^- ", body, flags=re.M)[1:]]
        releases.append((version, datetime.date.fromisoformat(day), items))
    dated, earlier = [], None
    for version, day, items in reversed(releases):
        if earlier and day < earlier.date():
            raise ValueError(f"CHANGELOG.md: {version} is dated before the release below it")
        midnight = datetime.datetime.combine(day, datetime.time(), datetime.timezone.utc)
        earlier = max(midnight, earlier + datetime.timedelta(minutes=1)) if earlier else midnight
        dated.append((version, earlier, items))
    yield from reversed(dated)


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
