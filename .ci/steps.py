#!/usr/bin/env python3
"""The steps of CI, after .ci/install and the Node: every workflow, the release and its checks.

Usage: .ci/steps.py [TITLE...]   (with TITLEs, only the steps whose titles hold one of them)

The steps of a group run side by side. They share no build folder, and each waits more than it
computes (emulators, browsers, a screen reader, fuzzers on their own processor). So together they
take little longer than the longest. A group starts once the one before it has passed. A lone
step's output is shown as it comes; each of several is shown whole as it ends. At the end, a
table gives each step's time, each group's, and the run's.
"""

import json
import pathlib
import subprocess
import sys
import tempfile
import time

# The workflows, and what each does, as CMakePresets.json declares them.
WORKFLOWS = {preset["name"]: preset["displayName"] for preset in json.loads(
    (pathlib.Path(__file__).resolve().parent.parent / "CMakePresets.json").read_text())[
        "workflowPresets"]}
# The workflows CI does not run as they stand, and why.
NOT_RUN = {"native": "the package workflow builds it, and packs and checks it too",
           "bench": "run short below: that the benchmarks run and report, not their figures"}


WORKFLOW = ["cmake", "--workflow", "--preset"]


def workflow(preset):
    return f"{preset}: {WORKFLOWS[preset]}", [*WORKFLOW, preset]


# Each group: its steps, (title, command). The order matters where a step reads another's
# build: the bench the page's, the release's checks the tested builds and the Windows one.
GROUPS = [
    [workflow("test")],  # the README's command
    [workflow("fuzz"), workflow("sanitize"), workflow("lint")],
    [workflow("web")],
    [workflow("mutation"),
     ("bench, short: the benchmarks, the page's too, in a short run (they report; they do not "
      "judge)", ["sh", "-c", "cmake --preset bench -D RIDUCI_BENCH_SHORT=ON >/dev/null && "
                             "cmake --build --preset bench && ctest --preset bench"])],
    # The round of mutants and faults changes the page's sources and build while it runs: beside
    # builds that read neither.
    [("the page's markup, style and glue mutation-tested, with its faults, in what changed "
      "since the last release",
      ["node", "web/test/mutants/run.mjs", "build/web", "--since", "release"]),
     workflow("windows-x86"), workflow("windows-x64")],
    # Coverage after the Windows builds on purpose: their Wine prefixes, in the same tree, link
    # to the whole file system, and its report must search its own build only.
    [workflow("linux-arm64"), workflow("linux-armhf"), workflow("package"), workflow("coverage")],
    [("the release built in an unlike environment, compared with the tested builds' files",
      ["bash", "test/release/release_reproducible.sh", "build"]),
     ("the release signed with keys made for the test, and checked as a user would",
      ["bash", "test/release/release_signing.sh", "build/windows-x86"]),
     ("the release's SBOM and tools on record, from the tested builds, checked (the SBOM with "
      "CycloneDX's own validator)",
      ["sh", "-c", "python3 release/release.py --from-builds build --output build/dist-tested "
                   ">/dev/null && python3 test/release/sbom_test.py build/dist-tested && "
                   "python3 test/release/tools_test.py build build/dist-tested"]),
     # After the package workflow: both install a package named riduci on this machine.
     ("the Debian source package built from a fresh clone, lintian-clean, its autopkgtest run",
      ["bash", "test/packages/source_package.sh"])],
]


def minutes(seconds):
    return f"{int(seconds) // 60} min {int(seconds) % 60:02d} s"


def run_group(group, table):
    """Runs GROUP's steps side by side; returns whether they all passed."""
    started = time.monotonic()
    running = []
    for title, command in group:
        print(f"\n=== {title} ({time.strftime('%H:%M:%S', time.gmtime())})", flush=True)
        log = None if len(group) == 1 else tempfile.TemporaryFile()
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT if log else None)
        running.append((title, process, log, time.monotonic()))
    passed = True
    while running:
        for entry in running:
            title, process, log, begun = entry
            if process.poll() is None:
                continue
            running.remove(entry)
            took = time.monotonic() - begun
            if log:
                log.seek(0)
                print(f"\n=== {title}: its output", flush=True)
                sys.stdout.buffer.write(log.read())
                log.close()
            ok = process.returncode == 0
            passed = passed and ok
            print(f"=== {title}: {'passed' if ok else 'FAILED'} in {minutes(took)}", flush=True)
            table.append((title, took, ok))
            break
        else:
            time.sleep(0.5)
    if len(group) > 1:
        table.append(("  (side by side, together)", time.monotonic() - started, passed))
    return passed


def main():
    run = {command[-1] for group in GROUPS for _, command in group if command[:-1] == WORKFLOW}
    forgotten = set(WORKFLOWS) - run - set(NOT_RUN)
    if forgotten:
        print(f"steps.py: no step runs the workflows {', '.join(sorted(forgotten))}: add them to "
              "GROUPS, or to NOT_RUN with the reason", file=sys.stderr)
        return 2
    chosen = [[step for step in group if not sys.argv[1:]
               or any(word in step[0] for word in sys.argv[1:])] for group in GROUPS]
    table = []
    started = time.monotonic()
    passed = True
    for group in filter(None, chosen):
        passed = run_group(group, table)
        if not passed:
            break
    print("\n| step | time | |\n|---|--:|---|")
    for title, took, ok in table:
        print(f"| {title} | {minutes(took)} | {'passed' if ok else 'FAILED'} |")
    print(f"| all | {minutes(time.monotonic() - started)} | {'passed' if passed else 'FAILED'} |")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
