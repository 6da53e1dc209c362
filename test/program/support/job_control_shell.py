"""A small job-control shell, as the program meets one in a terminal: it leads the session, starts
the program as the foreground process group, and reports on the pipe given as its first argument
the program's pid, every stop, and the exit status. Being the program's parent in the same
session, it keeps the program's process group from being orphaned, so a stop signal stops it as
it would under a real shell. After a stop it takes the terminal back, as a shell does, and waits
for a command on the pipe given as its second argument: "fg" gives the terminal to the program and
continues it, "bg" continues it in the background. On SIGUSR1 it takes the terminal back while
the program runs, and reports that it did.

Usage: job_control_shell.py REPORT COMMANDS IGNORED OUTPUT PROGRAM [ARG...]

REPORT and COMMANDS are the pipes' file descriptors; IGNORED, the signals that it and the program
ignore, comma-separated without SIG ("HUP" as under nohup, or "-" for none); OUTPUT, a file for
the program's standard output, or "-" for the terminal. It runs on the terminal as its standard
input (terminal.py starts it so).
"""

import os
import resource
import signal
import sys

report, commands = int(sys.argv[1]), os.fdopen(int(sys.argv[2]), "rb", buffering=0)
ignored = [signal.Signals["SIG" + name] for name in sys.argv[3].split(",") if name != "-"]
output, program = sys.argv[4], sys.argv[5:]
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
for name in ignored:
    signal.signal(name, signal.SIG_IGN)


def take_the_terminal(*_):
    os.tcsetpgrp(0, os.getpgrp())
    os.write(report, b"took %d\n" % os.getpgrp())


signal.signal(signal.SIGUSR1, take_the_terminal)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    for restored in {signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ} - set(ignored):
        signal.signal(restored, signal.SIG_DFL)
    if output != "-":
        os.dup2(os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.execvp(program[0], program)
try:
    os.setpgid(pid, pid)
except PermissionError:
    pass  # the program has already done it and started
os.tcsetpgrp(0, pid)
os.write(report, b"pid %d\n" % pid)
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(0, os.getpgrp())
        os.write(report, b"stopped %d\n" % os.WSTOPSIG(status))
        if commands.readline() == b"fg\n":
            os.tcsetpgrp(0, pid)
        os.killpg(pid, signal.SIGCONT)
    else:
        os.write(report, b"ended %d\n" % os.waitstatus_to_exitcode(status))
        break
