"""The Windows release as the build packed it: the zip, the installer and their sums.

Usage: windows_zip_test.py --program EXE FOLDER

FOLDER is the windows-x86 build, where CPack has packed the zip and the build has made the
installer. The zip must hold the very riduci.exe the tests ran (EXE), LEGGIMI.txt and LICENSE,
and nothing else: every file but the program must be text that Notepad shows as written on
every Windows from 7 (CRLF line ends; ASCII, or UTF-8 after a byte-order mark); LEGGIMI.txt must
be in proper Italian; and SHA256SUMS must check both the zip and the installer.
"""

import argparse
import glob
import hashlib
import os
import re
import sys
import unittest
import zipfile

FOLDER = ""
PROGRAM = ""


def package(pattern):
    found = glob.glob(os.path.join(FOLDER, pattern))
    if len(found) != 1:
        raise AssertionError(f"{FOLDER} holds {found or 'none'} for {pattern}: pack it first (cpack)")
    return found[0]


class WindowsZip(unittest.TestCase):
    def setUp(self):
        with zipfile.ZipFile(package("riduci-*-win32.zip")) as zipped:
            self.members = {name: zipped.read(name) for name in zipped.namelist()}

    def member(self, name):
        found = [member for member in self.members if member.endswith("/" + name)]
        self.assertEqual(len(found), 1, f"the zip holds {len(found)} {name}: {list(self.members)}")
        return self.members[found[0]]

    def test_the_zip_holds_the_program_tested_and_what_to_read_beside_it(self):
        with open(PROGRAM, "rb") as tested:
            self.assertEqual(self.member("riduci.exe"), tested.read(),
                             "the zip holds another riduci.exe than the one tested")
        # What LEGGIMI.txt says in Italian is not said again in English beside it.
        self.assertEqual(sorted(os.path.basename(name) for name in self.members),
                         ["LEGGIMI.txt", "LICENSE", "riduci.exe"])

    def test_every_text_is_one_that_notepad_shows_as_written_on_windows_7(self):
        # Notepad before Windows 10 1809 shows lines that end in LF alone as one long line, and
        # reads UTF-8 as such only after a byte-order mark.
        for name, data in self.members.items():
            if os.path.basename(name) == "riduci.exe":
                continue
            with self.subTest(member=name):
                self.assertIsNone(re.search(rb"\r(?!\n)|(?<!\r)\n", data),
                                  f"{name} has a line that does not end in CRLF")
                self.assertTrue(data.endswith(b"\r\n"), f"{name} does not end its last line")
                if data.startswith(b"\xef\xbb\xbf"):
                    data[3:].decode("utf-8")
                else:
                    self.assertTrue(data.isascii(), f"{name} is neither ASCII nor marked UTF-8")

    def test_leggimi_is_italian_that_notepad_reads_on_every_windows(self):
        leggimi = self.member("LEGGIMI.txt")
        self.assertEqual(leggimi.count(b"\n"), leggimi.count(b"\r\n"),
                         "LEGGIMI.txt does not end its lines with CRLF")
        # Notepad, from Windows 7 on, reads UTF-8 as such only after a byte-order mark.
        self.assertTrue(leggimi.startswith(b"\xef\xbb\xbf"), "LEGGIMI.txt has no byte-order mark")
        text = leggimi.decode("utf-8-sig")
        for word in ("è", "cioè", "finché", "può"):
            self.assertIn(word, text)
        # e' for è only where the program's own messages, plain ASCII, are quoted.
        self.assertNotIn("e' ", text.replace("non e' un numero", "").replace("e' troppo", ""))

    def test_the_sums_check_the_zip_and_the_installer(self):
        with open(os.path.join(FOLDER, "SHA256SUMS"), encoding="utf-8") as sums:
            listed = dict(reversed(line.split("  ", 1)) for line in sums.read().splitlines())
        for pattern in ("riduci-*-win32.zip", "riduci-*-win32.msi"):
            path = package(pattern)
            with open(path, "rb") as packed:
                self.assertEqual(listed.get(os.path.basename(path)),
                                 hashlib.sha256(packed.read()).hexdigest(), path)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    FOLDER, PROGRAM = args.folder, args.program
    unittest.main(argv=sys.argv[:1], verbosity=2)
