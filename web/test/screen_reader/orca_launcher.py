"""Starts Orca as /usr/bin/orca does, with its debug file written a line at a time, and beside
any other Orca of the same user.

Orca writes what it speaks to its debug file (--debug-file), but in blocks; a test that waits
for a phrase must see each line as soon as Orca writes it. And Orca will not start while any
other process of its user is named orca, though each test's desktop has a bus, a display and a
home of its own: two checkouts' tests at once (a round of mutants beside CI, say) would each stop
the other's. The launcher starts a session of its own, and Orca looks for another Orca in it
alone. Usage: orca_launcher.py ORCA-ARGS...
"""

import builtins
import os
import runpy
import subprocess
import sys

_open = builtins.open


def _line_buffered(file, mode="r", *args, **kwargs):
    # Only the debug file is opened for writing as text by Orca's launcher before it starts.
    if mode == "w" and not args and not kwargs:
        return _open(file, mode, buffering=1)
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered

_popen = subprocess.Popen


def _in_this_session(command, *args, **kwargs):
    # Orca's look for other Orcas: "pgrep -u UID -x orca", run through the shell, in its session.
    if isinstance(command, str) and command.startswith("pgrep -u ") and command.endswith(" -x orca"):
        command += " -s 0"
    return _popen(command, *args, **kwargs)


subprocess.Popen = _in_this_session
os.setsid()
sys.argv = ["orca", *sys.argv[1:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
