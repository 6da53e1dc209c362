"""What the documents promise, held to what the build makes and the program does.

Usage: documents_test.py --source DIR --version X.Y.Z PROGRAM [ARG...]

- Every release file a document names (riduci-X.Y.Z-..., riduci_X.Y.Z_...) is of the version being
  built, so that a command copied from it works.
- Every path a Markdown document of the tree names is in the tree, and every workflow it tells to
  run is a preset, so that the map and the commands lead somewhere; but for the CHANGELOG, which
  tells what was.
- Each function and test that CONTRIBUTING.md's map names is in the file it names.
- CONTRIBUTING.md's table of presets lists every workflow of CMakePresets.json, and no other.
- Every dialogue a document shows (a prompt with what was typed after it, or "echo ... | riduci",
  then what came of it) is what a console shows of the program run on that input: a line typed
  when the program still waits for a term is shown as typed, and the end of the input as the key
  that gives it (^Z, then Enter, in a Windows console; ^D elsewhere).
- LEGGIMI's headings are underlined to their length, as the version built makes them.
- The Node that README.md asks for is the one web/package.json needs, and the oldest browsers
  that README.md, LEGGIMI and the page name are those of web/package.json's browserslist, which
  the page's bundle is built for.
"""

import argparse
import json
import pathlib
import re
import subprocess
import sys
import unittest

import texts

SOURCE = pathlib.Path()
VERSION = ""
PROGRAM = []

HISTORY = "CHANGELOG.md"


def markdown():
    """Every Markdown document of the tree: not what the builds and npm put in it."""
    return sorted(path.relative_to(SOURCE).as_posix() for path in SOURCE.rglob("*.md")
                  if not {"build", "node_modules", ".git"} & set(path.relative_to(SOURCE).parts))


def documents():
    """The documents people read: every Markdown document, LEGGIMI, the manual pages and the
    page's own words."""
    return markdown() + ["packaging/windows/LEGGIMI.txt.in", "doc/riduci.1.in",
                         "doc/riduci.it.1.in", "web/src/page.html"]


def guides():
    """The documents whose paths and commands must lead somewhere."""
    return [name for name in markdown() if name != HISTORY]
PROMPT = texts.PROMPT
PAUSE = texts.PAUSE.rstrip()


def read(name):
    return (SOURCE / name).read_text(encoding="utf-8-sig")


def plain(line):
    """A line of a manual page as man shows it: no font changes, a minus for \\-."""
    return re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\&", "")


def dialogues(text):
    """Yields (where, typed, shown, piped) for each dialogue in TEXT: what was typed at the
    prompt, the lines that follow it, and whether the input came through a pipe, which ends it. A line indented deeper than the dialogue's first
    goes on the line before it, as a wrapped line does; the pause's line, which the console
    shows after a run, is left out."""
    lines = [plain(line) for line in text.splitlines()]
    for number, line in enumerate(lines):
        indent = len(line) - len(line.lstrip(" "))
        if not line.lstrip(" ").startswith(PROMPT.rstrip()):
            continue
        after_prompt = line.lstrip(" ")[len(PROMPT):]
        piped = re.search(r"\$ echo (.*) \| riduci$", lines[number - 1]) if number else None
        if piped:
            typed, shown = piped.group(1), [after_prompt]
        elif after_prompt.strip():
            typed, shown = after_prompt, []
        else:
            continue  # the prompt alone, as the program asks
        for following in lines[number + 1:]:
            depth = len(following) - len(following.lstrip(" "))
            # A dialogue ends at a blank line, a line less indented, the next command, or the
            # end of a Markdown code block or of a manual page's example.
            if (not following.strip() or depth < indent
                    or following.lstrip().startswith(("$ ", "```", "."))):
                break
            if depth > indent and shown:
                shown[-1] += " " + following.strip()
            elif following.strip() != PAUSE:
                shown.append(following[indent:])
        yield f"line {number + 1}", typed, shown, bool(piped)


# What a console shows for the key that ends the input.
END_OF_INPUT = ("^Z", "^D")


def run(lines):
    """What the program writes after its prompt, its errors included, for the LINES typed and
    then the end of the input; and whether it would still be waiting for a term without it."""
    typed = "".join(line + "\n" for line in lines)
    done = subprocess.run(PROGRAM, input=typed.encode(), capture_output=True, timeout=30,
                          check=False)
    out = done.stdout.decode()
    assert out.startswith(PROMPT), out
    # A term is missing only at the end of the input: before it, the program waits for the term.
    waits = done.stderr.decode().startswith(texts.MISSING)
    return (out[len(PROMPT):] + done.stderr.decode()).rstrip("\n"), waits


def console(typed, shown):
    """What a console shows after the prompt when TYPED is typed there and Enter pressed: while
    the program waits for a term, the next line SHOWN is the user's, another line typed or the
    key that ends the input."""
    lines = [typed]
    screen = []
    written, waits = run(lines)
    while waits and len(screen) < len(shown):
        typed_next = shown[len(screen)]
        screen.append(typed_next)
        if typed_next in END_OF_INPUT:
            break
        lines.append(typed_next)
        written, waits = run(lines)
    if waits and len(screen) == len(shown):
        return "\n".join(screen)  # the dialogue stops where the program waits
    return "\n".join(screen + ([written] if written else []))


class Documents(unittest.TestCase):
    def test_release_files_are_named_with_the_version_built(self):
        for name in [name for name in documents() if name != HISTORY]:
            for number, line in enumerate(read(name).splitlines(), 1):
                for found in re.findall(r"riduci[-_](\d+\.\d+\.\d+)", line):
                    with self.subTest(document=name, line=number):
                        self.assertEqual(found, VERSION, line)

    def test_every_dialogue_shown_is_what_the_program_writes(self):
        seen = {}
        for name in documents():
            for where, typed, shown, piped in dialogues(read(name)):
                seen[name] = seen.get(name, 0) + 1
                with self.subTest(document=name, where=where, typed=typed):
                    self.assertEqual("\n".join(shown),
                                     run([typed])[0] if piped else console(typed, shown))
        # The documents that show dialogues, so that a change of layout that hides them from
        # this test does not pass for a test passed.
        self.assertEqual(sorted(seen), sorted(
            ["README.md", "packaging/windows/LEGGIMI.txt.in", "doc/riduci.1.in",
             "doc/riduci.it.1.in"]))

    def test_leggimi_underlines_each_heading_to_its_length(self):
        lines = read("packaging/windows/LEGGIMI.txt.in").replace(
            "@PROJECT_VERSION@", VERSION).splitlines()
        for heading, underline in zip(lines, lines[1:]):
            if len(underline) > 3 and set(underline) <= set("=-"):
                with self.subTest(heading=heading):
                    self.assertEqual(len(underline), len(heading))

    def test_the_node_asked_for_is_the_one_the_page_needs(self):
        needed = json.loads(read("web/package.json"))["engines"]["node"]
        major = re.fullmatch(r">=(\d+)", needed).group(1)
        asked = re.findall(r"Node (\d+) or newer", read("CONTRIBUTING.md"))
        self.assertTrue(asked, "CONTRIBUTING.md does not say which Node the page's tools need")
        self.assertEqual(set(asked), {major})

    def test_every_path_the_guides_name_is_in_the_tree(self):
        # A path in backticks with a folder in it, as the map and the guides name files: from the
        # top of the tree, or from the document's own folder where it starts with . or ... Not
        # the tree's: what the build makes (build/...), what a package holds (bin/, share/), one
        # that stands for any (PRESET, X.Y.Z, *) and a fraction (3/4).
        for name in guides():
            for path in re.findall(r"`([\w.-]+(?:/[\w.*-]+)+/?)`", read(name)):
                if (path.startswith(("build/", "bin/", "share/", "usr/"))
                        or re.search(r"[A-Z]{3,}|\*|^[\d-]", path)):
                    continue
                found = (SOURCE / name).parent / path if path.startswith(".") else SOURCE / path
                with self.subTest(document=name, path=path):
                    self.assertTrue(found.exists(), f"{name} names {path}, which is not there")

    def test_every_name_the_map_gives_is_in_its_file(self):
        # "`name` in `file`", and "`one` and `other` in `file`", as the map names a function or
        # a test in its file.
        for cells in re.findall(r"((?:`[\w.]+`(?:,| and) )*`[\w.]+`) in `([\w-]*[./][\w./-]+)`",
                                read("CONTRIBUTING.md")):
            names, path = re.findall(r"`([\w.]+)`", cells[0]), cells[1]
            for name in names:
                with self.subTest(name=name, path=path):
                    self.assertTrue(re.search(rf"\b{re.escape(name)}\b", read(path)),
                                    f"CONTRIBUTING.md's map finds {name} in {path}, which has none")

    def test_every_preset_the_guides_name_is_a_workflow(self):
        workflows = {preset["name"] for preset in
                     json.loads(read("CMakePresets.json"))["workflowPresets"]}
        for name in guides():
            for preset in re.findall(r"--workflow --preset ([a-z][\w-]*)", read(name)):
                with self.subTest(document=name, preset=preset):
                    self.assertIn(preset, workflows)

    def test_the_guide_lists_every_workflow_and_no_other(self):
        workflows = {preset["name"] for preset in
                     json.loads(read("CMakePresets.json"))["workflowPresets"]}
        table = read("CONTRIBUTING.md").split("| preset | what it does |\n|---|---|\n", 1)[1]
        rows = table.split("\n\n", 1)[0].splitlines()
        listed = {name for row in rows for name in re.findall(r"`([\w-]+)`", row.split(" | ")[0])}
        self.assertEqual(listed, workflows)

    def test_the_oldest_browsers_named_are_those_the_page_is_built_for(self):
        floor = dict(query.split(" >= ") for query in
                     json.loads(read("web/package.json"))["browserslist"])
        chrome, firefox, safari = floor["chrome"], floor["firefox"], floor["safari"]
        self.assertEqual(floor["edge"], chrome)
        expected = {
            "README.md": [f"Chrome or Edge {chrome}, Firefox {firefox}", f"Safari {safari}"],
            "packaging/windows/LEGGIMI.txt.in": [
                f"Chrome o Edge dalla versione {chrome}, Firefox dalla {firefox}",
                f"Safari dalla {safari}", f"iOS o iPadOS {safari}"],
            "web/src/page.html": [
                f"Chrome o Edge dalla versione {chrome}, Firefox dalla {firefox}, "
                f"Safari dalla {safari}", f"iOS o iPadOS {safari}"],
        }
        for name, phrases in expected.items():
            text = " ".join(read(name).split())  # as it reads, whatever its lines
            for phrase in phrases:
                with self.subTest(document=name, phrase=phrase):
                    self.assertIn(phrase, text)

    def test_the_walks_the_guide_tells_of_are_those_ci_runs(self):
        walk = read("web/test/walk/walk.mjs")
        default = {name: re.search(rf"process\.env\.RIDUCI_{name} \?\? (\d+)", walk).group(1)
                   for name in ("WALKS", "WALK_STEPS", "WALK_SEED")}
        limit = {name: re.search(rf"const {name} = (\d+) \* 60_000;", walk).group(1)
                 for name in ("WALK_TIME", "ALL_WALKS_TIME")}
        text = " ".join(read("CONTRIBUTING.md").split())
        for phrase in [f"and up to {default['WALK_STEPS']} steps",
                       f"CI runs {default['WALKS']} walks in each engine, always from seed "
                       f"{default['WALK_SEED']},",
                       f"fails after {limit['WALK_TIME']} minutes, and all the walks stop after "
                       f"{limit['ALL_WALKS_TIME']},"]:
            with self.subTest(phrase=phrase):
                self.assertIn(phrase, text)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    SOURCE, VERSION, PROGRAM = pathlib.Path(args.source), args.version, args.program
    unittest.main(argv=sys.argv[:1], verbosity=2)
