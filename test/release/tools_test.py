"""The tools on record beside a release, and a rebuild that names each tool that differs.

Usage: tools_test.py BUILDS RELEASE_FOLDER   (BUILDS: the builds RELEASE_FOLDER was gathered
from with release.py --from-builds)

- The record gives every Debian package that .ci/install installs at the version dpkg gives,
  and the page's npm packages and its Node at their lock files' versions.
- A rebuild of a published release whose record says another version of one tool, and lacks
  another tool, names both, with their versions, before it compares any file.
"""

import glob
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent
BUILDS = RELEASE = pathlib.Path()


def output(*command, **how):
    return subprocess.run(command, check=True, capture_output=True, text=True, **how).stdout


class Tools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.path = pathlib.Path(glob.glob(str(RELEASE / "riduci-*-tools.txt"))[0])
        cls.lines = cls.path.read_text(encoding="utf-8").splitlines()

    def test_it_records_each_package_of_ci_install_and_of_the_lock_files(self):
        recorded = {" ".join(line.split()[:2]): line.split()[2] for line in self.lines}
        for entry in output("bash", str(SOURCE / ".ci/install"), "--list").split():
            with self.subTest(entry):
                version, architecture = output("dpkg-query", "--show", "--showformat",
                                               "${Version} ${Architecture}", entry).split()
                self.assertEqual(recorded.get(f"debian {entry.split(':')[0]}:{architecture}"),
                                 version)
        for lock in ("web/package-lock.json", "web/node/package-lock.json"):
            packages = json.loads((SOURCE / lock).read_text(encoding="utf-8"))["packages"]
            for path, package in packages.items():
                if path:
                    name = f"{pathlib.PurePosixPath(lock).parent}/{path}"
                    self.assertEqual(recorded.get(f"npm {name}"), package["version"], name)

    def test_a_rebuild_names_each_tool_that_differs_before_the_files(self):
        with tempfile.TemporaryDirectory() as work:
            published = pathlib.Path(work) / "published"
            shutil.copytree(RELEASE, published)
            changed, removed = self.lines[0].split(), self.lines[-1].split()
            doctored = [f"{changed[0]} {changed[1]} 0.0-older"] + self.lines[1:-1]
            (published / self.path.name).write_text("".join(f"{line}\n" for line in doctored),
                                                    encoding="utf-8")
            done = subprocess.run([sys.executable, str(SOURCE / "release/release.py"),
                                   "--from-builds", str(BUILDS), "--signatures-from",
                                   str(published), "--output", str(pathlib.Path(work) / "out")],
                                  capture_output=True, text=True, check=False)
        said = done.stdout
        first_file = said.index(": the same as the published one")
        for line in (f"{changed[1]}: 0.0-older in the published release's, {changed[2]} here",
                     f"{removed[1]}: none in the published release's, {removed[2]} here"):
            with self.subTest(line):
                self.assertIn(line, said[:first_file])
        # The record itself then differs, and so do the sums.
        self.assertEqual(done.returncode, 1)
        self.assertIn(self.path.name, done.stderr)


if __name__ == "__main__":
    BUILDS, RELEASE = map(pathlib.Path, sys.argv[1:3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
