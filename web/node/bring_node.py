"""Finds a Node that the page's tools accept, or brings one from the npm registry.

Usage: bring_node.py [--node PATH] [--npm PATH] [--into FOLDER]

Prints the folder of a Node at least as new as web/package.json's "engines" asks: the one on the
PATH (or --node) when it is new enough, or else the one this folder's lock file pins, installed
here (or in FOLDER) by npm ci, which checks each package against the lock file's hash. Debian 12's own Node is
18, and its npm is enough to bring the newer one. Without npm, or if what it brings is still too
old, it stops at once and says what to install. CI puts the folder it prints first on the PATH.
"""

import argparse
import json
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent


def needed_major():
    """The oldest Node major the page's tools run on, as web/package.json says."""
    engines = json.loads((HERE.parent / "package.json").read_text(encoding="utf-8"))["engines"]
    return int(re.fullmatch(r">=(\d+)", engines["node"]).group(1))


def major(node):
    """NODE's major version, or None when it does not answer as a Node does."""
    try:
        said = subprocess.run([node, "--version"], capture_output=True, text=True, timeout=30,
                              check=False).stdout
    except OSError:
        return None
    found = re.match(r"v(\d+)\.", said)
    return int(found.group(1)) if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--node", default=shutil.which("node"))
    parser.add_argument("--npm", default=shutil.which("npm"))
    parser.add_argument("--into", type=pathlib.Path, default=HERE)
    args = parser.parse_args()
    needed = needed_major()
    if args.node and (major(args.node) or 0) >= needed:
        print(pathlib.Path(args.node).resolve().parent)
        return 0
    what = f"{args.node} is v{major(args.node)}" if args.node else "there is no node on the PATH"
    print(f"bring_node.py: the page's tools need Node {needed} or newer, and {what}.",
          file=sys.stderr)
    if not args.npm:
        print(f"bring_node.py: without npm it cannot bring one: install Node {needed} or newer "
              "(on Debian 12: apt-get install npm, and run this again)", file=sys.stderr)
        return 1
    print(f"bring_node.py: installing the Node that {HERE / 'package-lock.json'} pins",
          file=sys.stderr)
    args.into.mkdir(parents=True, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        if args.into.resolve() != HERE:
            shutil.copyfile(HERE / name, args.into / name)
    done = subprocess.run([args.npm, "ci", "--no-audit", "--no-fund", "--loglevel=error"],
                          cwd=args.into, stdout=sys.stderr, check=False)
    if done.returncode != 0:
        print(f"bring_node.py: npm ci failed in {args.into}: install Node {needed} or newer by "
              "hand", file=sys.stderr)
        return 1
    brought = args.into / "node_modules" / ".bin" / "node"
    if (major(brought) or 0) < needed:
        print(f"bring_node.py: what npm brought ({brought}) is not Node {needed}: install Node "
              f"{needed} or newer by hand", file=sys.stderr)
        return 1
    print(brought.parent)
    return 0


if __name__ == "__main__":
    sys.exit(main())
