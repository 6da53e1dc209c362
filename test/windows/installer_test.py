"""The Windows installer as a school's IT runs it: silently, under Wine, in a fresh prefix.

Usage: installer_test.py --version X.Y.Z --program riduci.exe --older OLDER.msi
                         --older-version X.Y.Z --publisher NAME --msiinfo MSIINFO INSTALLER.msi

INSTALLER.msi must install the very riduci.exe that was tested, with LEGGIMI.txt and LICENSE
beside it in Program Files (x86)\\riduci, the Start-menu entries riduci and Leggimi side by side,
and an entry among the installed programs that names NAME as its publisher; it must replace
OLDER.msi (the same package at an older version), refuse to be replaced by it, and leave nothing
behind when removed. What Explorer shows of the package itself is Italian.

Debian's 64-bit Wine runs msiexec for this 32-bit package natively. Its loader is called by its
own path (/usr/bin/wine looks for the 32-bit one), and Wine's menu builder is switched off, or it
would copy the Start-menu entry into this machine's own menus.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
ARGS = None
# msiexec's status when the installation failed; the shell sees its lowest byte.
INSTALL_FAILURE = 1603 & 0xFF
# The Start-menu entries, by the names they show: riduci, and LEGGIMI.txt beside it.
ENTRIES = {"riduci": "riduci.exe", "Leggimi": "LEGGIMI.txt"}


class Prefix:
    """A fresh Wine prefix, and what an installation left in it."""

    def __init__(self, folder):
        self.folder = folder
        self.environment = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.wine("wineboot", "--init")

    def wine(self, *command):
        done = subprocess.run([WINE, *command], env=self.environment, capture_output=True,
                              timeout=300)
        # Wine writes the registry to its files only once its server has finished.
        subprocess.run([WINESERVER, "-w"], env=self.environment, check=True, timeout=300)
        return done.returncode

    def msiexec(self, *options):
        """Runs msiexec silently on the packages given by Unix path; returns its status."""
        windows = [subprocess.run([WINE, "winepath", "-w", option], env=self.environment,
                                  capture_output=True, text=True, check=True).stdout.strip()
                   if option.startswith("/") and os.path.exists(option) else option
                   for option in options]
        return self.wine("msiexec", *windows, "/qn")

    @property
    def program_folder(self):
        return os.path.join(self.folder, "drive_c", "Program Files (x86)", "riduci")

    def start_menu_entries(self):
        """riduci's shortcuts in any Start menu, every user's or one user's, by path."""
        found = []
        for folder, _, files in os.walk(os.path.join(self.folder, "drive_c")):
            if folder.endswith(os.path.join("Start Menu", "Programs")):
                found += [os.path.join(folder, f"{name}.lnk") for name in ENTRIES
                          if f"{name}.lnk" in files]
        return found

    def uninstall_entries(self):
        """The entries among the installed programs that name riduci, as {name: value}."""
        with open(os.path.join(self.folder, "system.reg"), encoding="utf-8",
                  errors="replace") as registry:
            text = registry.read()
        entries = []
        for key in re.split(r"\n(?=\[)", text):
            if "\\\\CurrentVersion\\\\Uninstall\\\\" in key.split("\n", 1)[0]:
                values = dict(re.findall(r'^"([^"]+)"=(?:str\(2\):)?"?([^"\n]*)"?$', key, re.M))
                if values.get("DisplayName") == "riduci":
                    entries.append(values)
        return entries


def shortcut_strings(path):
    """The paths and texts a Windows shortcut holds, in either of its encodings."""
    with open(path, "rb") as link:
        data = link.read()
    return ([text.decode("ascii") for text in re.findall(rb"[ -~]{4,}", data)] +
            [text.decode("utf-16-le") for text in re.findall(rb"(?:[ -~]\x00){4,}", data)])


class Installer(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="riduci-installer-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.prefix = Prefix(folder)

    def assert_installed(self, version):
        entries = self.prefix.uninstall_entries()
        self.assertEqual([entry.get("DisplayVersion") for entry in entries], [version])
        entry = entries[0]
        self.assertEqual(entry.get("Publisher"), ARGS.publisher)
        self.assertEqual(entry.get("Language"), "dword:00000410")
        self.assertIn("MsiExec.exe /X{", entry.get("UninstallString", ""))
        self.assertEqual(sorted(os.listdir(self.prefix.program_folder)),
                         ["LEGGIMI.txt", "LICENSE", "riduci.exe"])
        shortcuts = self.prefix.start_menu_entries()
        self.assertEqual(sorted(os.path.basename(path) for path in shortcuts),
                         sorted(f"{name}.lnk" for name in ENTRIES), shortcuts)
        self.assertEqual(len({os.path.dirname(path) for path in shortcuts}), 1,
                         f"the Start-menu entries are not side by side: {shortcuts}")
        held = {os.path.basename(path)[:-len(".lnk")]: shortcut_strings(path)
                for path in shortcuts}
        for name, target in ENTRIES.items():
            with self.subTest(entry=name):
                self.assertIn(f"C:\\Program Files (x86)\\riduci\\{target}", held[name])
                self.assertIn("C:\\Program Files (x86)\\riduci\\", held[name])  # working folder
        self.assertTrue(any(text.endswith("riduci.ico") for text in held["riduci"]), held)

    def test_installs_upgrades_refuses_to_downgrade_and_uninstalls(self):
        self.assertEqual(self.prefix.msiexec("/i", ARGS.older), 0)
        self.assert_installed(ARGS.older_version)

        self.assertEqual(self.prefix.msiexec("/i", ARGS.installer), 0)
        self.assert_installed(ARGS.version)
        with open(os.path.join(self.prefix.program_folder, "riduci.exe"), "rb") as installed, \
                open(ARGS.program, "rb") as tested:
            self.assertTrue(installed.read() == tested.read(),
                            "the installed riduci.exe is not the one tested")

        # An older package does not replace a newer one.
        self.assertEqual(self.prefix.msiexec("/i", ARGS.older), INSTALL_FAILURE)
        self.assert_installed(ARGS.version)

        self.assertEqual(self.prefix.msiexec("/x", ARGS.installer), 0)
        self.assertEqual(self.prefix.uninstall_entries(), [])
        self.assertEqual(self.prefix.start_menu_entries(), [])
        self.assertFalse(os.path.exists(self.prefix.program_folder))


class Package(unittest.TestCase):
    def test_speaks_italian(self):
        # msiinfo writes a table's binary streams into the folder it runs in.
        folder = tempfile.mkdtemp(prefix="riduci-msiinfo-")
        self.addCleanup(shutil.rmtree, folder)

        def read(*what):
            return subprocess.run([ARGS.msiinfo, *what], capture_output=True, text=True,
                                  check=True, cwd=folder).stdout

        # What Explorer's Properties show of the package, under Details.
        summary = dict(line.split(": ", 1) for line in read("suminfo", ARGS.installer).splitlines()
                       if ": " in line)
        self.assertEqual(summary.get("Template"), "Intel;1040")
        self.assertEqual(summary.get("Title"), "Database di installazione")
        self.assertEqual(summary.get("Author"), ARGS.publisher)
        self.assertEqual(summary.get("Comments"), "Riduce una frazione ai minimi termini")
        keywords = summary.get("Keywords", "").split(", ")
        self.assertIn("riduci", keywords)
        self.assertIn("frazioni", keywords)
        properties = read("export", ARGS.installer, "Property")
        self.assertIn("ProductLanguage\t1040", properties)
        # The icon "Apps" shows beside the entry, which Wine does not show.
        self.assertIn("ARPPRODUCTICON\triduci.ico", properties)
        self.assertIn("riduci.ico\t", read("export", ARGS.installer, "Icon"))
        self.assertIn("già installata una versione più recente di riduci",
                      read("export", ARGS.installer, "LaunchCondition"))
        shortcuts = [row.split("\t") for row in
                     read("export", ARGS.installer, "Shortcut").splitlines()[3:]]
        # Name, target and folder of each, as its columns Name, Target and Directory_ give them.
        self.assertEqual(sorted((row[2], row[4], row[1]) for row in shortcuts), sorted(
            (name, f"[#{target}]", "ProgramMenuFolder") for name, target in ENTRIES.items()))
        self.assertIn("Riduce una frazione ai minimi termini",
                      read("export", ARGS.installer, "Shortcut"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--older", required=True)
    parser.add_argument("--older-version", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--msiinfo", required=True)
    parser.add_argument("installer")
    ARGS = parser.parse_args()
    unittest.main(argv=sys.argv[:1], verbosity=2)
