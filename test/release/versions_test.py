"""Every file that states riduci's version states the one that project() in CMakeLists.txt
declares: web/package.json and its lock file (npm sbom reads them), and the newest entry of the
source package's debian/changelog, less its Debian revision.

Usage: versions_test.py SOURCE_DIR
"""

import json
import pathlib
import re
import sys
import unittest

SOURCE = pathlib.Path()


class Versions(unittest.TestCase):
    def test_each_file_states_the_project_s_version(self):
        declared = re.search(r"project\(\s*riduci\s+VERSION\s+(\S+)",
                             (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
        package = json.loads((SOURCE / "web/package.json").read_text(encoding="utf-8"))
        lock = json.loads((SOURCE / "web/package-lock.json").read_text(encoding="utf-8"))
        changelog = (SOURCE / "debian/changelog").read_text(encoding="utf-8")
        for where, stated in (("web/package.json", package.get("version")),
                              ("web/package-lock.json", lock.get("version")),
                              ("web/package-lock.json, its root package",
                               lock["packages"][""].get("version")),
                              ("debian/changelog", re.match(r"riduci \((\S+)-\d+\)",
                                                            changelog).group(1))):
            with self.subTest(where):
                self.assertEqual(stated, declared, where)


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
