"""The built program as a process, run through pipes for the tests, on this machine or under Wine.

Wine's server ends a Windows process with SIGKILL when it has not gone a moment after its last
thread ended (the server polls it, then kills it). Under emulation on a busy machine a program
that has finished, its output written and its exit code given to Wine, can take that long to go,
and the status its parent sees is then SIGKILL's, not the program's. The program never kills
itself, and the tests' own limits end a hung program otherwise (an exception, or a failure that
says so), so under Wine such a status is told apart from a failing one: the run is made again, a
few times at most, and if the status is still lost, only the status goes unchecked; the output is
whole, and is checked.

Wine also writes lines of its own to the program's standard error, "wine: ..." (under emulation
on a busy machine, one of its helper processes has crashed with "wine: Unhandled page fault",
which the program outlived, its status and output whole). Those lines are not the program's, and
are left out of what the tests read as its errors; the program's own crash would still show in
its status and output, which are checked apart.

And a Windows program's first process starts Wine's server and its services, which inherit the
process's standard output and error and outlive it by seconds: every run would wait for them
before its pipes end, three seconds and more. So while the tests run (Program.serving()), one
server is kept for the prefix, its services started with no pipes of the tests', and each run
ends when the program does.
"""

import contextlib
import os
import signal
import subprocess
import sys
import threading

KILLED = -signal.SIGKILL
ATTEMPTS = 3


class Program:
    """The command that starts the program; WINDOWS when it is a Windows program under Wine."""

    def __init__(self, command, windows=False):
        self.command = list(command)
        self.windows = windows

    @contextlib.contextmanager
    def serving(self):
        """While in it, Wine's server and services for the program's prefix stay up, started
        with none of the tests' pipes: a Windows program's command is env, Wine's environment,
        then its loader, whose folder holds the server and the 64-bit loader."""
        if not self.windows:
            yield
            return
        at = 1 if self.command[0] == "env" else 0
        while at and "=" in self.command[at]:
            at += 1
        environment, loaders = self.command[:at], os.path.dirname(self.command[at])
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                 "stderr": subprocess.DEVNULL}
        server = environment + [os.path.join(loaders, "wineserver")]
        # A server that another run started is waited for: it holds that run's pipes.
        for _ in range(ATTEMPTS):
            if subprocess.run(server + ["-p"], timeout=60, check=False, **quiet).returncode == 0:
                break
            subprocess.run(server + ["-w"], timeout=60, check=False, **quiet)
        else:
            raise AssertionError(f"Wine's server would not start for {environment}")
        try:
            subprocess.run(environment + [os.path.join(loaders, "wine64"), "wineboot"],
                           check=True, timeout=120, **quiet)
            yield
        finally:
            subprocess.run(server + ["-k"], timeout=60, check=False, **quiet)

    def killed_by_wine(self, status):
        return self.windows and status == KILLED

    def again_if_killed(self, run_once):
        """Returns what RUN_ONCE returns (a result with a returncode, or a tuple that begins with
        it), running it again while Wine's server killed the program."""
        for _ in range(ATTEMPTS - 1):
            result = run_once()
            status = result[0] if isinstance(result, tuple) else result.returncode
            if not self.killed_by_wine(status):
                return result
            print("Wine's server killed the program as it ended: run again", file=sys.stderr)
        return run_once()

    def own_errors(self, errors):
        """ERRORS, what the program wrote to its standard error, without Wine's own lines."""
        if not self.windows:
            return errors
        return b"".join(line for line in errors.splitlines(keepends=True)
                        if not line.startswith(b"wine: "))

    def run(self, typed, stdout=subprocess.PIPE, args=(), **how):
        """Runs the program on the bytes TYPED (None with a standard input in HOW)."""
        done = self.again_if_killed(lambda: subprocess.run(
            self.command + list(args), input=typed, stdout=stdout, stderr=subprocess.PIPE,
            timeout=30, **how))
        done.stderr = self.own_errors(done.stderr)
        return done

    def run_measured(self, stdin, timeout=60):
        """Runs the program; returns its status, output, errors and peak memory in KiB."""
        status, out, errors, peak = self.again_if_killed(
            lambda: self._run_measured_once(stdin, timeout))
        return status, out, self.own_errors(errors), peak

    def _run_measured_once(self, stdin, timeout):
        process = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        received = {}

        def drain(stream):
            received[stream] = stream.read()
            stream.close()

        readers = [threading.Thread(target=drain, args=(s,))
                   for s in (process.stdout, process.stderr)]
        for reader in readers:
            reader.start()
        hung = threading.Event()

        def end_hung():
            hung.set()
            process.kill()

        watchdog = threading.Timer(timeout, end_hung)
        watchdog.start()
        # The program may stop reading early: it needs no more.
        with contextlib.suppress(BrokenPipeError):
            process.stdin.write(stdin)
        with contextlib.suppress(BrokenPipeError):
            process.stdin.close()
        for reader in readers:
            reader.join()
        _, status, usage = os.wait4(process.pid, 0)
        watchdog.cancel()
        if hung.is_set():
            raise AssertionError(f"the program was still running after {timeout} s")
        process.returncode = os.waitstatus_to_exitcode(status)
        return (process.returncode, received[process.stdout], received[process.stderr],
                usage.ru_maxrss)
