"""Starts Orca as /usr/bin/orca does, with its debug file written a line at a time.

Orca writes what it speaks to its debug file (--debug-file), but in blocks; a test that waits
for a phrase must see each line as soon as Orca writes it. Usage: orca_launcher.py ORCA-ARGS...
"""

import builtins
import runpy
import sys

_open = builtins.open


def _line_buffered(file, mode="r", *args, **kwargs):
    # Only the debug file is opened for writing as text by Orca's launcher before it starts.
    if mode == "w" and not args and not kwargs:
        return _open(file, mode, buffering=1)
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered
sys.argv = ["orca", *sys.argv[1:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
