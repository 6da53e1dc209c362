#!/usr/bin/env python3
"""Rewrites the packages CPack made so that two builds of the same sources give the same bytes.

CPack dates the members of its archives by SOURCE_DATE_EPOCH, but some of what it writes still
follows the machine that packs:
- a .deb's own members (debian-binary, control.tar, data.tar) take their modes from the umask;
- a .tar.gz lists its members in the order the file system lists the folder it packs, and takes
  the top folder's mode from the umask;
- a .zip dates its members in local time, and lists them in the file system's order too.
Each package is rewritten in place: members sorted by name, dated EPOCH at the latest, owned by
root, with no write permission beyond the owner's. Contents are never touched.

Usage: normalize_package.py EPOCH PACKAGE...
"""

import gzip
import io
import sys
import tarfile
import time
import zipfile

NOT_WRITABLE_BY_OTHERS = ~0o022
# In a zip the Unix mode sits in the top half of the external attributes, above DOS's.
ZIP_NOT_WRITABLE_BY_OTHERS = ~(0o022 << 16)


def normalize_deb(data, epoch):
    """A .deb is an ar archive: a 60-byte text header before each member, padded to even."""
    assert data.startswith(b"!<arch>\n"), "not an ar archive"
    out = bytearray(data[:8])
    at = 8
    while at < len(data):
        header = data[at : at + 60]
        name, mtime, size = header[:16], int(header[16:28]), int(header[48:58])
        mode = int(header[40:48], 8) & NOT_WRITABLE_BY_OTHERS
        fields = (
            name,
            str(min(mtime, epoch)).encode().ljust(12),
            b"0".ljust(6),
            b"0".ljust(6),
            f"{mode:o}".encode().ljust(8),
            header[48:60],
        )
        out += b"".join(fields)
        body = data[at + 60 : at + 60 + size + size % 2]
        out += body
        at += 60 + len(body)
    return bytes(out)


def normalize_tar_gz(data, epoch):
    source = tarfile.open(fileobj=io.BytesIO(data), mode="r:gz")
    members = sorted(source.getmembers(), key=lambda member: member.name)
    packed = io.BytesIO()
    # No file name and a fixed time in the gzip header, as gzip -n writes it.
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, mtime=epoch, compresslevel=9) as zipped:
        with tarfile.open(fileobj=zipped, mode="w", format=tarfile.PAX_FORMAT) as target:
            for member in members:
                member.mtime = min(member.mtime, epoch)
                member.mode &= NOT_WRITABLE_BY_OTHERS
                member.uid = member.gid = 0
                member.uname = member.gname = "root"
                member.pax_headers = {}
                content = source.extractfile(member) if member.isfile() else None
                target.addfile(member, content)
    return packed.getvalue()


def normalize_zip(data, epoch):
    # A zip's times have no zone; UTC is the one every builder shares.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    source = zipfile.ZipFile(io.BytesIO(data))
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w") as target:
        for member in sorted(source.infolist(), key=lambda member: member.filename):
            info = zipfile.ZipInfo(member.filename, date_time=stamp)
            info.external_attr = member.external_attr & ZIP_NOT_WRITABLE_BY_OTHERS
            info.create_system = member.create_system
            info.compress_type = member.compress_type
            target.writestr(info, source.read(member), compresslevel=9)
    return packed.getvalue()


KINDS = {".deb": normalize_deb, ".tar.gz": normalize_tar_gz, ".zip": normalize_zip}


def main():
    epoch = int(sys.argv[1])
    for path in sys.argv[2:]:
        kind = next((kind for suffix, kind in KINDS.items() if path.endswith(suffix)), None)
        if kind is None:
            sys.exit(f"normalize_package.py: no rule for {path}")
        with open(path, "rb") as package:
            data = package.read()
        with open(path, "wb") as package:
            package.write(kind(data, epoch))


if __name__ == "__main__":
    main()
