#!/usr/bin/env python3
"""The steps of CI, after .ci/install and the Node: every workflow, the release and its checks.

Usage: .ci/steps.py [TITLE...]   (with TITLEs, only the steps whose titles hold one of them)

The steps of a group run side by side: they share no build folder, and each waits more than it
computes (emulators, browsers, a screen reader, fuzzers on their own processor), so that together
they take little longer than the longest. A group starts once the one before it has passed. A
lone step's output is shown as it comes; each of several is shown whole as it ends. At the end a
table gives each step's time and each group's, and the run's.
"""

import subprocess
import sys
import tempfile
import time


def workflow(preset):
    return ["cmake", "--workflow", "--preset", preset]


def short_bench():
    return ["sh", "-c", "cmake --preset bench -D RIDUCI_BENCH_SHORT=ON >/dev/null && "
                        "cmake --build --preset bench && ctest --preset bench"]


# Each group: its steps, (title, command). The order matters where a step reads another's
# build: the bench the page's, the release's checks the tested builds and the Windows one.
GROUPS = [
    [("the native program and every test (the README's command)", workflow("test"))],
    [("fuzzing, a minute a target, side by side", workflow("fuzz")),
     ("every test under AddressSanitizer and UndefinedBehaviorSanitizer", workflow("sanitize")),
     ("clang-format, clang-tidy, cppcheck, the manual pages, pyflakes, shellcheck",
      workflow("lint"))],
    [("the page: its build, its tests under Node, in Chromium, Firefox and WebKit, and with Orca",
      workflow("web"))],
    [("the page's logic mutation-tested by StrykerJS (below its score, it fails)",
      workflow("mutation")),
     ("the benchmarks, the page's too, in a short run (they report; they do not judge)",
      short_bench())],
    # The round of mutants changes the page's sources and build while it runs: beside builds
    # that read neither.
    [("the page's markup, style and glue mutation-tested in what changed since the last release",
      ["node", "web/test/mutants/run.mjs", "build/web", "--since", "release"]),
     ("32-bit Windows: build, inspect, tests under emulated Wine, the zip and the installer",
      workflow("windows-x86")),
     ("64-bit Windows: build, tests under Wine", workflow("windows-x64"))],
    # Coverage after the Windows builds on purpose: their Wine prefixes, in the same tree, link
    # to the whole file system, and its report must search its own build only.
    [("64-bit ARM Linux: build, tests under QEMU, packages and their checks",
      workflow("linux-arm64")),
     ("32-bit ARM Linux: build, tests under QEMU, packages and their checks",
      workflow("linux-armhf")),
     ("the native Linux packages and their checks", workflow("package")),
     ("line and branch coverage of src/ (it reports; it does not judge)", workflow("coverage"))],
    [("the release built in an unlike environment, compared with the tested builds' files",
      ["bash", "test/release/release_reproducible.sh", "build"]),
     ("the release signed with keys made for the test, and checked as a user would",
      ["bash", "test/release/release_signing.sh", "build/windows-x86"])],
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
