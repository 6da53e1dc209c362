"""The release's source tarball: the commit's files, each as committed, below riduci-X.Y.Z/, and
the same bytes whatever the builder's umask, zone and git configuration.

Usage: source_tarball_test.py SOURCE_DIR
"""

import importlib.util
import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile
import unittest

SOURCE = pathlib.Path()


def source_tarball():
    path = SOURCE / "packaging" / "source_tarball.py"
    found = importlib.util.spec_from_file_location("source_tarball", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def git(*arguments, **how):
    return subprocess.run(["git", "-C", str(SOURCE), *arguments], check=True,
                          capture_output=True, **how).stdout


class SourceTarball(unittest.TestCase):
    def written(self, environment):
        folder = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", folder], check=True)
        saved = dict(os.environ)
        os.environ.update(environment)
        try:
            return source_tarball().write(SOURCE, folder)
        finally:
            os.environ.clear()
            os.environ.update(saved)

    def test_it_holds_every_file_of_the_commit_as_committed(self):
        tarball = self.written({})
        prefix = tarball.name.removesuffix(".tar.gz") + "/"
        committed = git("ls-tree", "-r", "-z", "--name-only", "HEAD").decode().split("\0")[:-1]
        with tarfile.open(tarball) as packed:
            members = {member.name.removeprefix(prefix): member for member in packed
                       if not member.isdir()}
            self.assertEqual(sorted(members), sorted(committed))
            for name in committed:
                member = members[name]
                blob = git("cat-file", "blob", f"HEAD:{name}")
                held = member.linkname.encode() if member.issym() else packed.extractfile(
                    member).read()
                self.assertEqual(held, blob, name)

    def test_a_builder_s_umask_zone_and_git_configuration_change_no_byte(self):
        first = self.written({"TZ": "UTC"}).read_bytes()
        with tempfile.NamedTemporaryFile("w", suffix=".gitconfig") as config:
            config.write("[tar]\n\tumask = 0077\n[core]\n\tautocrlf = true\n")
            config.flush()
            old = os.umask(0o077)
            try:
                second = self.written({"TZ": "America/Los_Angeles",
                                       "GIT_CONFIG_GLOBAL": config.name}).read_bytes()
            finally:
                os.umask(old)
        self.assertEqual(first, second)


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
