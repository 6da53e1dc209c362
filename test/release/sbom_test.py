"""The release's SBOM, as a school's procurement office would check it: valid CycloneDX by the
validator of CycloneDX's own library (release/sbom, installed here from its lock file with npm
ci), listing every file of the release by the sum SHA256SUMS gives it, and for each what it holds:
riduci, and the libraries linked into the Windows program and the page, each with a version and
a licence. SBOMs broken in ways the schema forbids are refused, so that the validator is seen
to judge.

Usage: sbom_test.py RELEASE_FOLDER   (a release made by release/release.py)
"""

import copy
import glob
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent
RELEASE = pathlib.Path()
# What each kind of file holds besides riduci, by name.
HOLDS = {
    "riduci-*-win32.zip": {"libstdc++", "libgcc", "winpthread", "mingw-w64 runtime"},
    "riduci-*-win32.msi": {"libstdc++", "libgcc", "winpthread", "mingw-w64 runtime"},
    "riduci.html": {"wasi-libc", "libc++", "libc++abi", "compiler-rt builtins", "fflate"},
    "app/index.html": {"wasi-libc", "libc++", "libc++abi", "compiler-rt builtins", "fflate"},
    "riduci_*_*.deb": set(),
    "riduci-*.tar.gz": set(),
}
# What the Linux programs need at run time.
LINKS = {"libc6", "libstdc++6", "libgcc-s1"}


class Sbom(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        for name in ("package.json", "package-lock.json", "validate.mjs"):
            shutil.copy(SOURCE / "release/sbom" / name, cls.folder)
        subprocess.run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund"],
                       cwd=cls.folder, check=True, capture_output=True)
        cls.path, = glob.glob(str(RELEASE / "riduci-*.cdx.json"))
        cls.sbom = json.loads(pathlib.Path(cls.path).read_text(encoding="utf-8"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def validate(self, path):
        return subprocess.run(["node", os.path.join(self.folder, "validate.mjs"), path],
                              capture_output=True, text=True, check=False)

    def test_the_validator_finds_it_valid(self):
        done = self.validate(self.path)
        print(done.stdout.strip())
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_it_names_every_file_of_the_release_by_its_sum(self):
        listed = {line.split("  ", 1)[1]: line.split("  ", 1)[0] for line in
                  (RELEASE / "SHA256SUMS").read_text(encoding="utf-8").splitlines()}
        files = {component["name"]: component["hashes"][0]["content"]
                 for component in self.sbom["components"] if component["type"] == "file"}
        records = {pathlib.Path(self.path).name, *(
            pathlib.Path(path).name for path in glob.glob(str(RELEASE / "riduci-*-tools.txt")))}
        self.assertEqual(files, {name: digest for name, digest in listed.items()
                                 if name not in records})

    def test_each_file_says_what_it_holds_and_under_which_licence(self):
        needs = {dependency["ref"]: set(dependency["dependsOn"])
                 for dependency in self.sbom["dependencies"]}
        by_reference = {component["bom-ref"]: component for component in self.sbom["components"]}
        for pattern, expected in HOLDS.items():
            for component in self.sbom["components"]:
                if not pathlib.PurePath(component["name"]).match(pattern) or (
                        pattern == "riduci-*.tar.gz" and "Linux" not in component["name"]):
                    continue
                with self.subTest(component["name"]):
                    held = component["components"]
                    self.assertEqual({part["name"] for part in held}, {"riduci", *expected})
                    for part in held:
                        self.assertTrue(part["version"] and part["licenses"], part)
                    if pattern.endswith(".deb") or "Linux" in component["name"]:
                        linked = [by_reference[reference] for reference in
                                  needs[component["bom-ref"]]]
                        self.assertEqual({library["name"] for library in linked}, LINKS)

    def test_the_validator_refuses_what_the_schema_forbids(self):
        def without_format(sbom):
            del sbom["bomFormat"]

        def short_sum(sbom):
            sbom["components"][0]["hashes"][0]["content"] = "0123"

        def unknown_licence(sbom):
            sbom["metadata"]["component"]["licenses"] = [{"license": {"id": "MIT-ish"}}]

        for broken in (without_format, short_sum, unknown_licence):
            with self.subTest(broken.__name__):
                sbom = copy.deepcopy(self.sbom)
                broken(sbom)
                path = os.path.join(self.folder, "broken.cdx.json")
                pathlib.Path(path).write_text(json.dumps(sbom), encoding="utf-8")
                self.assertEqual(self.validate(path).returncode, 1)


if __name__ == "__main__":
    RELEASE = pathlib.Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
