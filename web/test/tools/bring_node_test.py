"""CI on a machine whose only Node is Debian 12's 18 brings the pinned one, or stops saying what
to install (web/node/bring_node.py), with the same stand-in for Node 18 as the old_node test.

Usage: bring_node_test.py SOURCE_DIR
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path()


def bring(*args, brought=""):
    return subprocess.run([sys.executable, SOURCE / "web/node/bring_node.py", *args],
                          capture_output=True, text=True, timeout=60, check=False,
                          env={"PATH": "/usr/bin:/bin", "BROUGHT_NODE": brought})


class BringNode(unittest.TestCase):
    def setUp(self):
        self.old_node = SOURCE / "web/test/tools/support/old_node.sh"
        self.npm = SOURCE / "web/test/tools/support/npm_bringing_node.sh"

    def test_an_old_node_is_replaced_by_the_one_npm_brings_and_that_one_is_kept(self):
        with tempfile.TemporaryDirectory() as folder:
            done = bring("--node", self.old_node, "--npm", self.npm, "--into", folder,
                         brought="v20.20.2")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("need Node 20 or newer", done.stderr)
            brought = pathlib.Path(folder) / "node_modules" / ".bin"
            self.assertEqual(done.stdout.strip(), str(brought))
            # Run again, the Node it brought is new enough: npm is not asked.
            again = bring("--node", brought / "node", "--npm", "", "--into", folder)
            self.assertEqual((again.returncode, again.stdout.strip(), again.stderr),
                             (0, str(brought), ""))

    def test_it_stops_saying_what_to_install(self):
        cases = {
            "no npm": (["--node", self.old_node, "--npm", ""], "", "apt-get install npm"),
            "npm brings another old one": (["--node", self.old_node, "--npm", self.npm],
                                           "v18.20.4", "install Node 20 or newer by hand"),
            "no node at all": (["--node", "", "--npm", ""], "", "there is no node"),
        }
        for case, (args, brought, said) in cases.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                done = bring(*args, "--into", folder, brought=brought)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                self.assertIn(said, done.stderr)


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv.pop(1))
    unittest.main(verbosity=2)
