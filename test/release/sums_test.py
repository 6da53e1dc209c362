"""SHA256SUMS as packaging/sums.py writes it everywhere: what sha256sum -c reads, each file by the
name it is published under, the lines of other generators kept, and a release listing all.

Usage: sums_test.py SOURCE_DIR
"""

import hashlib
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path()


def sums(*args):
    subprocess.run([sys.executable, SOURCE / "packaging/sums.py", *args], check=True, timeout=60)


def line(name, content):
    return f"{hashlib.sha256(content).hexdigest()}  {name}\n"


class Sums(unittest.TestCase):
    def setUp(self):
        made = tempfile.TemporaryDirectory()
        self.addCleanup(made.cleanup)
        self.folder = pathlib.Path(made.name)
        for name, content in {"b.deb": b"deb", "a.tar.gz": b"tar", "app/x.png": b"png",
                              "work/a.zip": b"zip"}.items():
            (self.folder / name).parent.mkdir(parents=True, exist_ok=True)
            (self.folder / name).write_bytes(content)

    def written(self):
        return (self.folder / "SHA256SUMS").read_text(encoding="utf-8")

    def test_each_generator_adds_its_files_by_their_own_names_to_what_the_others_wrote(self):
        sums(self.folder, "b.deb")
        # A package given where the packer made it is named as it is published, beside the sums.
        sums(self.folder, self.folder / "work/a.zip", "a.tar.gz")
        sums(self.folder, "b.deb")
        self.assertEqual(self.written(), line("a.tar.gz", b"tar") + line("a.zip", b"zip")
                         + line("b.deb", b"deb"))

    def test_a_release_lists_every_file_below_it_by_its_path_and_checks(self):
        (self.folder / "SHA256SUMS").write_text("an earlier list\n", encoding="utf-8")
        sums(self.folder)
        self.assertEqual(self.written(), line("a.tar.gz", b"tar") + line("app/x.png", b"png")
                         + line("b.deb", b"deb") + line("work/a.zip", b"zip"))
        subprocess.run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=self.folder, check=True,
                       timeout=60)


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv.pop(1))
    unittest.main(verbosity=2)
