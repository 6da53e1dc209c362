"""The tools a release was built with, on record beside its files: riduci-X.Y.Z-tools.txt.

A line "debian NAME:ARCHITECTURE VERSION" for each Debian package that .ci/install installs
(its --list), and for every installed package that those depend on, however deeply. A line
"npm PATH VERSION" for each npm package of the page's build and of the Node it runs on, as their
lock files pin them (web/package-lock.json, web/node/package-lock.json). PATH is where it
installs to, as one package may be there at two versions. The lines are sorted, so the same
tools give the same bytes. A rebuild compares its own record with the published one, and names
each tool that differs (differences).
"""

import json
import pathlib
import re
import subprocess

FIELDS = ["binary:Package", "Package", "Architecture", "Version", "Depends", "Pre-Depends",
          "Provides", "db:Status-Abbrev"]


def installed():
    """Every installed Debian package, as a list of dicts of FIELDS."""
    listing = subprocess.run(["dpkg-query", "--show", "--showformat",
                              "\t".join(f"${{{field}}}" for field in FIELDS) + "\n"],
                             check=True, capture_output=True, text=True).stdout
    packages = [dict(zip(FIELDS, line.split("\t"))) for line in listing.splitlines()]
    return [package for package in packages if package["db:Status-Abbrev"].startswith("ii")]


def names(relations):
    """The package names a Depends field names, each alternative's, without versions."""
    return [re.match(r"\s*([^\s(:]+)(:\S+)?", alternative).groups()
            for relation in relations.split(",") if relation.strip()
            for alternative in relation.split("|")]


def debian(source):
    """The lines of the Debian packages: .ci/install's, and what they depend on."""
    packages = installed()
    native = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                            text=True).stdout.strip()
    by_name = {}
    for package in packages:
        by_name.setdefault(package["Package"], []).append(package)
        for provided, _ in names(package["Provides"]):
            by_name.setdefault(provided, []).append(package)

    def resolve(name, qualifier, architecture):
        """The installed packages a relation's NAME (with its :QUALIFIER) may mean, from a
        package of ARCHITECTURE."""
        found = by_name.get(name, [])
        if qualifier and qualifier != ":any":
            return [package for package in found if package["Architecture"] == qualifier[1:]]
        same = [package for package in found if package["Architecture"] in (architecture, "all")]
        return same or [package for package in found if package["Architecture"] in (native, "all")] or found

    listed = subprocess.run(["bash", str(source / ".ci/install"), "--list"], check=True,
                            capture_output=True, text=True).stdout.split()
    wanted = [package for entry in listed for package in resolve(*re.match(r"([^:]+)(:\S+)?",
                                                                           entry).groups(), native)]
    seen = {}
    while wanted:
        package = wanted.pop()
        if package["binary:Package"] in seen:
            continue
        seen[package["binary:Package"]] = package
        for name, qualifier in names(f"{package['Depends']},{package['Pre-Depends']}"):
            wanted += resolve(name, qualifier, package["Architecture"])
    return [f"debian {package['Package']}:{package['Architecture']} {package['Version']}"
            for package in seen.values()]


def npm(source):
    lines = []
    for lock in ("web/package-lock.json", "web/node/package-lock.json"):
        packages = json.loads((source / lock).read_text(encoding="utf-8"))["packages"]
        folder = pathlib.PurePosixPath(lock).parent
        lines += [f"npm {folder / path} {package['version']}"
                  for path, package in packages.items() if path and "version" in package]
    return lines


def record(source):
    """The record's text, for the checkout SOURCE on this machine."""
    lines = sorted(set(debian(source) + npm(source)))
    return "".join(f"{line}\n" for line in lines)


def write(source, release, version):
    """Writes RELEASE/riduci-VERSION-tools.txt; returns its path."""
    path = release / f"riduci-{version}-tools.txt"
    path.write_text(record(pathlib.Path(source)), encoding="utf-8", newline="\n")
    return path


def differences(published, here):
    """What differs between two records' texts, a line for each tool: its name, and its version
    in the published record and here."""
    def versions(text):
        return {" ".join(line.split()[:2]): line.split()[2] for line in text.splitlines()
                if line.strip()}

    there, ours = versions(published), versions(here)
    return [f"{tool}: {there.get(tool, 'none')} in the published release's, {ours.get(tool, 'none')} here"
            for tool in sorted(set(there) | set(ours)) if there.get(tool) != ours.get(tool)]
