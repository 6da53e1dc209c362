"""What the terminal tests run the program under: a pseudo-terminal, and a small job-control
shell that puts the program in the foreground, stops and continues it, and reports what happens.
TerminalTestCase starts the program there, or as a command of a script, and gives the tests their
means: reading the screen, waiting until the program sleeps where the kernel shows it or has read
so many bytes, holding one of its terminal calls, and checking what is left for the shell.

configure(program, hold_call) names the command that starts the program and the library that
holds its calls (test/support/hold_call.cpp built for this machine, or None).
"""

import contextlib
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

import texts

PROGRAM = []
HOLD_CALL = None

PROMPT, RESULT, PAUSE, WHAT_TO_TYPE = (
    text.encode() for text in (texts.PROMPT, texts.RESULT, texts.PAUSE, texts.WHAT_TO_TYPE))


def configure(program, hold_call):
    global PROGRAM, HOLD_CALL
    PROGRAM, HOLD_CALL = program, hold_call


# How long the pause waits for more of a key after a byte, unless the byte leaves an escape
# sequence begun (then it waits for the rest without a limit).
REST_OF_KEY = 0.05

# Where the kernel shows a process sleeping (/proc/PID/wchan): in a read of the terminal, in
# poll, in a write to a full pipe.
READING = ("wait_woken", "n_tty_read")
POLLING = ("poll_schedule_timeout", "do_poll", "do_sys_poll")
WRITING = ("pipe_write", "anon_pipe_write")


# How a script or a menu's wrapper runs the program: a command among others, in a shell's process
# group that the shell leads.
SCRIPT = ["sh", "-c", '"$@"; echo done', "sh"]

# The job-control shell the program runs under (job_control_shell.py says what it does).
SHELL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "support", "job_control_shell.py")


class TerminalTestCase(unittest.TestCase):
    """The program runs on a pseudo-terminal, in the foreground, under a job-control shell."""

    def setUp(self):
        self.start()

    def start(self, ignored="-", output="-", alone=False, hold=None, script=False):
        """Starts the program under the shell, or with alone=True as the leader of a session of
        its own, as a terminal window runs it: then no shell could continue it after a stop.
        hold=(N, "before" or "after") holds the program's Nth tcsetattr call until let_go().
        script=True runs it as a script does (SCRIPT): a child of sh, in sh's process group, whose
        pid is then self.script; the shell's reports are about sh.
        What it starts is ended and closed when the test ends (finish), or at restart()."""
        self.addCleanup(self.finish)
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.pending_reports = b""
        self.screen = b""
        self.reports = self.commands = self.holds = self.release = None
        program, kept = PROGRAM, ()
        if hold is not None:
            self.holds, held_report = os.pipe()
            held_release, self.release = os.pipe()
            program = ["env", "LD_PRELOAD=" + HOLD_CALL,
                       f"RIDUCI_HOLD={hold[0]} {hold[1]} {held_report} {held_release}"] + PROGRAM
            kept = (held_report, held_release)
        if script:
            program = SCRIPT + program
        on_the_terminal = {"stdin": self.slave, "stdout": self.slave, "stderr": self.slave,
                           "start_new_session": True,
                           "preexec_fn": lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)}
        if alone:
            self.shell = subprocess.Popen(program, pass_fds=kept, **on_the_terminal)
            self.pid = self.shell.pid
        else:
            reports, report_end = os.pipe()
            command_end, self.commands = os.pipe()
            self.shell = subprocess.Popen(
                [sys.executable, SHELL, str(report_end), str(command_end), ignored, output]
                + program, pass_fds=(report_end, command_end) + kept, **on_the_terminal)
            kept += (report_end, command_end)
            self.reports = reports
        for end in kept:
            os.close(end)
        if not alone:
            self.pid = int(self.next_report(b"pid"))
        self.script = None
        if script:
            self.script, self.pid = self.pid, self.child_of(self.pid)

    def child_of(self, parent):
        """The pid of the one child of this process, once it has started."""
        deadline = time.monotonic() + 10
        while True:
            for entry in filter(str.isdigit, os.listdir("/proc")):
                with contextlib.suppress(FileNotFoundError, ProcessLookupError, ValueError):
                    with open(f"/proc/{entry}/stat") as stat:
                        if int(stat.read().rsplit(")", 1)[1].split()[1]) == parent:
                            return int(entry)
            self.assertLess(time.monotonic(), deadline, "the script never started the program")
            time.sleep(0.002)

    def restart(self, **how):
        """Ends the program and its terminal, and starts them again as start() does."""
        self.finish()
        self.start(**how)

    def finish(self):
        """Ends the program, and its shell, and closes their terminal and pipes."""
        if self.shell is None:
            return
        if self.shell.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.pid, signal.SIGKILL)
            # A shell that waits for a command after a stop needs none now.
            if self.commands is not None:
                os.close(self.commands)
                self.commands = None
            self.shell.wait(timeout=10)
        for end in (self.reports, self.commands, self.holds, self.release, self.master,
                    self.slave):
            if end is not None:
                os.close(end)
        self.shell = None

    def next_report(self, kind, timeout=10):
        """Waits for the shell's next report, which must be of this kind; returns its value."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending_reports:
            ready, _, _ = select.select([self.reports], [], [], max(deadline - time.monotonic(), 0))
            self.assertTrue(ready, f"no {kind!r} report from the shell")
            chunk = os.read(self.reports, 4096)
            self.assertNotEqual(chunk, b"", f"the shell ended before its {kind!r} report")
            self.pending_reports += chunk
        line, self.pending_reports = self.pending_reports.split(b"\n", 1)
        found, value = line.split(b" ")
        self.assertEqual(found, kind)
        return int(value)

    def status(self):
        if self.reports is None:
            return self.shell.wait(timeout=10)
        return self.next_report(b"ended")

    def to_the_shell(self, command):
        os.write(self.commands, command + b"\n")

    def shows(self, text, timeout=10):
        """Whether the text appears on the terminal within the timeout."""
        deadline = time.monotonic() + timeout
        while text not in self.screen:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.master], [], [], max(left, 0))
            if not ready:
                return False
            self.screen += os.read(self.master, 4096)
        return True

    def read_until(self, text, timeout=10):
        if not self.shows(text, timeout):
            self.fail(f"{text!r} never appeared; the screen shows {self.screen!r}")

    def where(self):
        """Where the program sleeps (its wait channel), its state, and whether a signal is
        pending for it; None once it has ended."""
        try:
            with open(f"/proc/{self.pid}/wchan") as wchan, open(f"/proc/{self.pid}/status") as st:
                waiting_in, fields = wchan.read(), dict(
                    line.split(":", 1) for line in st.read().splitlines())
        except FileNotFoundError:
            return None
        state = fields["State"].split()[0]
        if state in ("Z", "X"):
            return None
        pending = int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
        return waiting_in, state, pending != 0

    def sleeping_in(self, channels, found=None):
        """Whether the program sleeps in one of these kernel functions with no signal pending."""
        found = found or self.where()
        if found is None:
            self.fail("the program ended")
        waiting_in, state, pending = found
        # Where the kernel hides its wait channels (it shows 0), asleep is the best sign.
        sleeping = (waiting_in.split(".")[0] in channels or waiting_in == "0" and state == "S")
        return sleeping and not pending

    def wait_until_sleeping_in(self, channels):
        """Waits until the program sleeps in one of these kernel functions with no signal
        pending, so that what the test does next finds it there and not on its way."""
        deadline = time.monotonic() + 10
        while not self.sleeping_in(channels):
            self.assertLess(time.monotonic(), deadline,
                            f"the program never slept in {channels}")
            time.sleep(0.002)

    def bytes_read(self):
        """How many bytes the program has read so far, from the terminal or anything else."""
        with open(f"/proc/{self.pid}/io") as io:
            counts = dict(line.split(": ") for line in io.read().splitlines())
        return int(counts["rchar"])

    def wait_until_taken(self, count):
        """Waits until the program has read this many bytes in all."""
        deadline = time.monotonic() + 10
        while self.bytes_read() < count:
            self.assertLess(time.monotonic(), deadline, "the program never read the bytes")
            time.sleep(0.002)

    def wait_until_stopped(self):
        """Waits until the program is stopped by a signal."""
        deadline = time.monotonic() + 10
        while True:
            with open(f"/proc/{self.pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "T":
                    return
            self.assertLess(time.monotonic(), deadline, "the program never stopped")
            time.sleep(0.002)

    def polls_for_the_rest(self, first_byte, since):
        """Waits until the program polls for the rest of a key whose first byte was written at
        FIRST_BYTE. Returns whether it did within half of that wait (REST_OF_KEY) from SINCE, so
        that what the test writes next is sure to come within it; False where a busy machine was
        slower, and the test tries again. A program that ends before its wait could be over
        fails."""
        while True:
            found = self.where()
            now = time.monotonic()
            if found is None:
                self.assertGreaterEqual(now - first_byte, REST_OF_KEY,
                                        "the program did not wait for the rest of the key")
                return False
            if self.sleeping_in(POLLING, found):
                return now - since < REST_OF_KEY / 2
            if now - since >= REST_OF_KEY / 2:
                return False
            time.sleep(0.001)

    def waits_for_the_rest(self, first_byte, taken):
        """Waits until the program has read TAKEN bytes in all and waits for more of the key
        whose first byte was written at FIRST_BYTE. Returns whether what the test writes next is
        sure to come within that wait: always when the program waits in a read, as for the rest
        of an escape sequence, which has no end; when it polls, if it got there within half of
        REST_OF_KEY, and False where a busy machine was slower, and the test tries again. A
        program that ends before its wait could be over fails."""
        deadline = time.monotonic() + 10
        while True:
            # Counted first: a read seen after the count has them all is a read for more.
            read = self.bytes_read()
            found = self.where()
            now = time.monotonic()
            if found is None:
                self.assertGreaterEqual(now - first_byte, REST_OF_KEY,
                                        "the program did not wait for the rest of the key")
                return False
            if read >= taken and self.sleeping_in(READING, found):
                return True
            if read >= taken and self.sleeping_in(POLLING, found):
                return now - first_byte < REST_OF_KEY / 2
            self.assertLess(now, deadline, "the program never waited for the rest of the key")
            time.sleep(0.001)

    def first_pieces_in_time(self, pieces):
        """Writes the first pieces of a key as a slow connection brings them: each once the
        program has taken the one before and waits for the rest. Returns whether all came soon
        enough for the last piece, written next, to come within that wait."""
        first = time.monotonic()
        taken = self.bytes_read()
        for piece in pieces:
            os.write(self.master, piece)
            taken += len(piece)
            if not self.waits_for_the_rest(first, taken):
                return False
        return True

    def wait_until_reading(self):
        self.wait_until_sleeping_in(READING)

    def until_held(self):
        """Waits until the program's held call is held."""
        ready, _, _ = select.select([self.holds], [], [], 10)
        self.assertTrue(ready, "the call was never held")
        self.assertEqual(os.read(self.holds, 5), b"held\n")

    def let_go(self):
        os.write(self.release, b"g")

    def assert_still_waiting(self):
        time.sleep(0.3)
        self.assertIsNone(self.shell.poll(), "the program did not wait")
        if self.reports is not None:
            self.assertEqual(self.pending_reports, b"")
            ready, _, _ = select.select([self.reports], [], [], 0)
            self.assertFalse(ready, "the program did not wait")

    def waiting_input(self):
        """How many bytes wait to be read from the terminal. In line mode the kernel counts only
        whole lines, and the tail of a key is no line: the count is taken with line mode off for
        a moment, which shows every byte."""
        settings = termios.tcgetattr(self.slave)
        counting = list(settings)
        counting[3] &= ~termios.ICANON
        termios.tcsetattr(self.slave, termios.TCSANOW, counting)
        try:
            pending = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
        finally:
            termios.tcsetattr(self.slave, termios.TCSANOW, settings)
        return int.from_bytes(pending, sys.byteorder)

    def assert_nothing_left_for_the_shell(self):
        self.assertEqual(self.waiting_input(), 0, "bytes left for the shell")

    def wait_until_received(self):
        """Waits until what was written to the terminal has reached its input, which the kernel
        does a moment after the write."""
        deadline = time.monotonic() + 10
        while self.waiting_input() == 0:
            self.assertLess(time.monotonic(), deadline, "the terminal never received the input")
            time.sleep(0.002)

    def assert_key_ends_the_pause(self, key=b"x"):
        os.write(self.master, key)
        self.assertEqual(self.status(), 0)
        self.read_until(PAUSE + b"\r\n")
        self.assertTrue(self.screen.endswith(PAUSE + b"\r\n"), "the key was echoed")
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.assert_nothing_left_for_the_shell()

    def reach_the_pause(self, typed=b"12 18\n"):
        self.read_until(PROMPT)
        os.write(self.master, typed)
        self.read_until(PAUSE)
        self.wait_until_reading()

