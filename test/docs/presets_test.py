"""The presets configure without a CMake warning, which would greet whoever runs them: first
those of the commands README.md gives to build and test, then every other.

Usage: presets_test.py --cmake CMAKE --source DIR

Each preset is configured in a fresh folder of its own, as on a fresh clone. The README's must
configure here; another preset that this machine lacks the tools for fails to configure and is
skipped, naming its error, since its own workflow fails on that.
"""

import argparse
import concurrent.futures
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

CMAKE = ""
SOURCE = pathlib.Path()
# "CMake Warning", "CMake Warning (dev)", "CMake Deprecation Warning" and the like.
WARNING = re.compile(r"^CMake (?:\w+ )?Warning\b", re.M)


def presets():
    return json.loads((SOURCE / "CMakePresets.json").read_text(encoding="utf-8"))


def readme_presets():
    """The configure presets of the workflows README.md tells its readers to run."""
    configures = {workflow["name"]: workflow["steps"][0]["name"]
                  for workflow in presets()["workflowPresets"]}
    named = re.findall(r"cmake --workflow --preset ([\w-]+)",
                       (SOURCE / "README.md").read_text(encoding="utf-8"))
    return sorted({configures[name] for name in named})


def configure(preset, folder):
    """What configuring PRESET in a fresh FOLDER writes, and its status."""
    done = subprocess.run([CMAKE, "--preset", preset, "-B", folder / preset], cwd=SOURCE,
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stdout + done.stderr


class Presets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = [preset["name"] for preset in presets()["configurePresets"]
                 if not preset.get("hidden")]
        with tempfile.TemporaryDirectory(prefix="riduci-presets-") as folder, \
                concurrent.futures.ThreadPoolExecutor() as pool:
            runs = {name: pool.submit(configure, name, pathlib.Path(folder)) for name in names}
            cls.configured = {name: run.result() for name, run in runs.items()}

    def assert_no_warning(self, preset, output):
        warning = WARNING.search(output)
        if warning:
            self.fail(f"configuring {preset} warns:\n{output[warning.start():][:600]}")

    def test_the_readme_commands_configure_without_a_warning(self):
        named = readme_presets()
        self.assertTrue(named, "README.md names no cmake --workflow --preset command")
        for preset in named:
            with self.subTest(preset=preset):
                status, output = self.configured[preset]
                self.assertEqual(status, 0, f"configuring {preset} fails:\n{output}")
                self.assert_no_warning(preset, output)

    def test_every_other_preset_configures_without_a_warning(self):
        for preset, (status, output) in self.configured.items():
            if preset in readme_presets():
                continue
            with self.subTest(preset=preset):
                if status != 0:
                    error = re.search(r"^CMake Error.*(?:\n.+)*", output, re.M)
                    self.skipTest(f"{preset} does not configure here: "
                                  + (error[0] if error else output[-600:]))
                self.assert_no_warning(preset, output)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    CMAKE, SOURCE = args.cmake, pathlib.Path(args.source)
    unittest.main(argv=sys.argv[:1], verbosity=2)
