"""The Linux release as the build packed it, for one processor: the .deb, the tarball and their sums.

Usage: linux_packages_test.py --architecture ARCH --machine TEXT FOLDER

FOLDER is the build where CPack packed them; ARCH, the Debian architecture (amd64, arm64, armhf);
TEXT, what file(1) says of a program for that processor. The .deb names its architecture and the
libraries it needs, and holds the program, the manual pages, the menu entry and its icons; the
tarball holds a program for the right processor; a plain cmake --install and the tarball hold what
any system reads, and the .deb that and what only Debian reads; lintian finds no error and no
warning in the .deb; and SHA256SUMS checks both. As root, on this machine's own architecture, the .deb is
installed, answers man riduci in English and in Italian, and is removed again. Its AppStream
metainfo passes appstreamcli validate-tree --pedantic and lists every release of CHANGELOG.md.
"""

import argparse
import glob
import hashlib
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import unittest
from xml.etree import ElementTree

FOLDER = ARCHITECTURE = MACHINE = ""
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
METAINFO_ID = "example.c_seed_0557d2fc.riduci"
# What any install holds, below its prefix, on every system.
INSTALLED = {"bin/riduci", "share/applications/riduci.desktop",
             "share/icons/hicolor/scalable/apps/riduci.svg",
             *(f"share/icons/hicolor/{size}x{size}/apps/riduci.png" for size in ICON_SIZES),
             "share/man/man1/riduci.1.gz", "share/man/it/man1/riduci.1.gz",
             "share/doc/riduci/README.md.gz", "share/doc/riduci/copyright",
             f"share/metainfo/{METAINFO_ID}.metainfo.xml"}
# What only Debian's tools read, and so only the .deb holds.
DEBIAN_ONLY = {"share/doc/riduci/changelog.gz", "share/lintian/overrides/riduci"}


def package(pattern):
    found = glob.glob(os.path.join(FOLDER, pattern))
    if len(found) != 1:
        raise AssertionError(f"{FOLDER} holds {found or 'none'} for {pattern}: pack it first (cpack)")
    return found[0]


def files_below(folder):
    return {os.path.relpath(os.path.join(where, name), folder)
            for where, _, names in os.walk(folder) for name in names}


def output(*command, **how):
    return subprocess.run(command, check=True, capture_output=True, text=True, **how).stdout


class LinuxPackages(unittest.TestCase):
    def setUp(self):
        self.deb = package(f"riduci_*_{ARCHITECTURE}.deb")
        self.tarball = package(f"riduci-*-Linux-{ARCHITECTURE}.tar.gz")

    def unpacked_deb(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", folder], check=True)
        subprocess.run(["dpkg-deb", "-x", self.deb, folder], check=True)
        return folder

    def test_the_deb_names_its_processor_and_the_libraries_it_needs(self):
        self.assertEqual(output("dpkg-deb", "--field", self.deb, "Architecture").strip(),
                         ARCHITECTURE)
        depends = output("dpkg-deb", "--field", self.deb, "Depends")
        print("Depends:", depends.strip())
        self.assertRegex(depends, r"libc6 \(>= .*libstdc\+\+6 \(>= ")
        contents = output("dpkg-deb", "--contents", self.deb)
        for path in ("./usr/bin/riduci", "./usr/share/man/it/man1/riduci.1.gz"):
            self.assertRegex(contents, f"{path}\n")

    def test_the_tarball_holds_a_program_for_the_processor_and_its_menu_entry(self):
        with tempfile.TemporaryDirectory() as folder:
            with tarfile.open(self.tarball) as packed:
                # The build's own tarball; where Python can, it is unpacked as any download is.
                safe = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
                packed.extractall(folder, **safe)
            program, = glob.glob(os.path.join(folder, "*", "bin", "riduci"))
            described = output("file", "-b", program)
            print("bin/riduci:", described.strip())
            self.assertIn(MACHINE, described)
            entry, = glob.glob(os.path.join(folder, "*", "share", "applications", "riduci.desktop"))
            self.assertGreater(os.path.getsize(entry), 0)

    def test_only_the_deb_holds_what_only_debian_reads(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", FOLDER, "--prefix", prefix], check=True,
                           capture_output=True)
            plain = files_below(prefix)
        with tarfile.open(self.tarball) as packed:
            tarball = {member.name.split("/", 1)[1] for member in packed if member.isfile()}
        deb = {path.removeprefix("usr/") for path in files_below(self.unpacked_deb())}
        for name, holds, expected in (("a plain install", plain, INSTALLED),
                                      ("the tarball", tarball, INSTALLED),
                                      ("the .deb", deb, INSTALLED | DEBIAN_ONLY)):
            with self.subTest(name):
                self.assertEqual(holds, expected)

    def test_the_menu_entry_is_valid_and_its_icon_is_there_at_every_size(self):
        folder = self.unpacked_deb()
        entry = os.path.join(folder, "usr/share/applications/riduci.desktop")
        subprocess.run(["desktop-file-validate", entry], check=True)
        with open(entry, encoding="utf-8") as read:
            self.assertIn("Icon=riduci", read.read().splitlines())
        icons = os.path.join(folder, "usr/share/icons/hicolor")
        self.assertGreater(os.path.getsize(os.path.join(icons, "scalable/apps/riduci.svg")), 0)
        for size in ICON_SIZES:
            with self.subTest(size=size):
                described = output("file", os.path.join(icons, f"{size}x{size}/apps/riduci.png"))
                self.assertIn(f": PNG image data, {size} x {size},", described)

    def test_software_centres_can_list_it_with_every_release(self):
        folder = self.unpacked_deb()
        # Pedantic hints are shown; an error or a warning fails.
        subprocess.run(["appstreamcli", "validate-tree", "--pedantic", "--no-net", folder],
                       check=True)
        metainfo = ElementTree.parse(os.path.join(folder, "usr/share/metainfo",
                                                  f"{METAINFO_ID}.metainfo.xml"))
        self.assertEqual(metainfo.find("launchable").text, "riduci.desktop")
        with open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8") as changelog:
            released = re.findall(r"^## \[(\d\S*)\] - (\d+-\d+-\d+)$", changelog.read(), re.M)
        self.assertEqual([(release.get("version"), release.get("date")[:10])
                          for release in metainfo.iter("release")], released)

    def test_lintian_finds_no_error_and_no_warning(self):
        # Informational tags are shown, not counted.
        subprocess.run(["lintian", "--info", "--display-info", "--fail-on", "error,warning",
                        self.deb], check=True)

    def test_the_sums_check_both_packages(self):
        with open(os.path.join(FOLDER, "SHA256SUMS"), encoding="utf-8") as sums:
            listed = dict(reversed(line.split("  ", 1)) for line in sums.read().splitlines())
        for path in (self.deb, self.tarball):
            with open(path, "rb") as packed:
                self.assertEqual(listed.get(os.path.basename(path)),
                                 hashlib.sha256(packed.read()).hexdigest(), path)

    def test_installed_it_answers_man_riduci_in_english_and_in_italian(self):
        native = output("dpkg", "--print-architecture").strip()
        if os.geteuid() != 0 or native != ARCHITECTURE:
            self.skipTest("installing takes root, and a package of this machine's architecture")
        subprocess.run(["dpkg", "-i", self.deb], check=True, capture_output=True)
        self.addCleanup(subprocess.run, ["dpkg", "-r", "riduci"], check=True, capture_output=True)
        self.assertTrue(output("man", "-w", "riduci").strip())
        italian = output("man", "-w", "riduci", env=dict(os.environ, LANG="it_IT.UTF-8"))
        self.assertRegex(italian, r"/it/man1/riduci\.1\.gz$")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--architecture", required=True)
    parser.add_argument("--machine", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    FOLDER, ARCHITECTURE, MACHINE = args.folder, args.architecture, args.machine
    unittest.main(argv=sys.argv[:1], verbosity=2)
