"""The built program as a user or a script meets it: through pipes and on a terminal.

Usage: program_test.py [--windows | --web] [--hold-call LIBRARY] COMMAND [ARG...]

COMMAND starts the program. With --windows it is a Windows program (run under Wine, say): lines
end in CRLF, the command interpreter's PAUSE follows every run, and there is no terminal test.
With --web it is the page's WebAssembly module (run under Node's WASI, say): its pause shows its
text and waits for the page, which under a plain runner returns at once, and its terminal is the
page's, tested in a browser.
With --hold-call, LIBRARY is test/support/hold_call.cpp built for this machine: the terminal tests
that widen the pause's races preload it into the program to hold one of its terminal calls.
"""

import contextlib
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

PROGRAM = []
WINDOWS = False
WEB = False
HOLD_CALL = None

PROMPT = b"Assegna una frazione: (num den)  "
RESULT = b"La frazione ridotta risulta: "
PAUSE = b"Premere un tasto per continuare . . . "
# How long the pause waits for the rest of a key after its first byte.
REST_OF_KEY = 0.05

# Where the kernel shows a process sleeping (/proc/PID/wchan): in a read of the terminal, in
# poll, in a write to a full pipe.
READING = ("wait_woken", "n_tty_read")
POLLING = ("poll_schedule_timeout", "do_poll", "do_sys_poll")
WRITING = ("pipe_write", "anon_pipe_write")


def newline():
    return b"\r\n" if WINDOWS else b"\n"


def run(stdin, stdout=subprocess.PIPE, args=()):
    return subprocess.run(PROGRAM + list(args), input=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)


def run_measured(stdin, timeout=60):
    """Runs the program once; returns its status, output, errors and peak memory in KiB."""
    process = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    received = {}

    def drain(stream):
        received[stream] = stream.read()
        stream.close()

    readers = [threading.Thread(target=drain, args=(s,)) for s in (process.stdout, process.stderr)]
    for reader in readers:
        reader.start()
    watchdog = threading.Timer(timeout, process.kill)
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
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, received[process.stdout], received[process.stderr], usage.ru_maxrss


class ThroughPipes(unittest.TestCase):
    def assert_output_then_pause(self, output, expected):
        """Standard output is what the dialogue writes, followed on Windows by PAUSE's text and
        in the page by the pause's own."""
        if WINDOWS:
            self.assertEqual(output[:len(expected)], expected)
            self.assertNotEqual(output[len(expected):], b"", "PAUSE showed nothing")
        elif WEB:
            self.assertEqual(output, expected + PAUSE + b"\n")
        else:
            self.assertEqual(output, expected)

    def test_prints_exactly_the_prompt_and_the_result_line(self):
        cases = [
            (b"12 18\n", b"2/3"),
            (b"12\n18\n", b"2/3"),
            (b"6 3\n", b"2/1   vale a dire  2"),
            (b"-8 4\n", b"-2/1   vale a dire  -2"),
            (b"7 -1\n", b"7/-1"),
            (b"4 -6\n", b"2/-3"),
            (b"5 0\n", b"5/0"),
            (b"0 0", b"0/0"),
            (b"12 18abc\n", b"2/3"),
            (b"-2147483648 -2147483648\n", b"-1/-1"),
            (b"2147483647 2147483646\n", b"2147483647/2147483646"),
            (b"2146654199 2146654199\n", b"1/1   vale a dire  1"),
        ]
        for typed, result in cases:
            with self.subTest(typed=typed):
                done = run(typed)
                self.assert_output_then_pause(done.stdout, PROMPT + RESULT + result + newline())
                self.assertEqual(done.stderr, b"")
                self.assertEqual(done.returncode, 0)

    def test_the_pause_speaks_italian(self):
        if not WINDOWS:
            self.skipTest("only the Windows command interpreter's PAUSE has a text of its own")
        done = run(b"12 18\n")
        shown = done.stdout[len(PROMPT + RESULT + b"2/3" + newline()):]
        self.assertTrue(shown.startswith(b"Premere un tasto"), shown)

    def test_ignores_command_line_arguments(self):
        done = run(b"12 18\n", args=["--help", "7", "9"])
        self.assert_output_then_pause(done.stdout, PROMPT + RESULT + b"2/3" + newline())
        self.assertEqual(done.returncode, 0)

    def test_input_that_is_not_two_terms_fails_with_one_line_of_explanation(self):
        for typed in [b"", b"12", b"-", b"12 -", b"abc 18", b"2147483648 1", b"1/2\n"]:
            with self.subTest(typed=typed):
                done = run(typed)
                self.assert_output_then_pause(done.stdout, PROMPT)
                self.assertTrue(done.stderr.startswith(b"Errore: "), done.stderr)
                self.assertEqual(done.stderr.count(b"\n"), 1)
                self.assertTrue(done.stderr.endswith(b"separati da uno spazio." + newline()))
                self.assertEqual(done.returncode, 1)

    def test_no_input_at_all_fails_as_missing_input(self):
        done = subprocess.run(PROGRAM, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assert_output_then_pause(done.stdout, PROMPT)
        self.assertTrue(done.stderr.startswith(b"Errore: manca il numeratore."))
        self.assertEqual(done.returncode, 1)

    def test_input_that_cannot_be_read_is_reported_as_such(self):
        if WINDOWS:
            self.skipTest("Wine hands a Windows program neither a folder nor a closed input")
        if WEB:
            self.skipTest("WebAssembly's C++ library reports a failed read as the end of the input")
        folder = os.open("/", os.O_RDONLY)
        self.addCleanup(os.close, folder)
        for name, how in [("a folder", {"stdin": folder}),
                          ("closed", {"preexec_fn": lambda: os.close(0)})]:
            with self.subTest(stdin=name):
                done = subprocess.run(PROGRAM, capture_output=True, timeout=30, **how)
                self.assert_output_then_pause(done.stdout, PROMPT)
                self.assertEqual(done.stderr,
                                 b"Errore: non e' stato possibile leggere il numeratore.\n")
                self.assertEqual(done.returncode, 1)

    def test_input_at_the_extremes_gets_a_clear_answer_in_constant_memory(self):
        megabyte = 1 << 20
        cases = [
            (lambda: b" \t\n" * megabyte + b"12 18\n", 0, b"",
             PROMPT + RESULT + b"2/3" + newline()),
            (lambda: b"12 18" + b" " * (10 * megabyte), 0, b"",
             PROMPT + RESULT + b"2/3" + newline()),
            (lambda: b"7" * (10 * megabyte) + b" 1\n", 1,
             b"Errore: il numeratore " + b"7" * 24 + b"... e' fuori dall'intervallo ammesso.",
             PROMPT),
            (lambda: b"12 " + b"x" * (10 * megabyte), 1,
             b"Errore: il denominatore \"" + b"x" * 24 + b"...\" non e' un numero intero.", PROMPT),
        ]
        for make_input, status, error, output in cases:
            typed = make_input()
            with self.subTest(typed=typed[:20] + b"..."):
                # A child's peak memory counts this process's own from before the child started
                # the program, so the baseline is taken with the same input already in memory.
                _, _, _, baseline = run_measured(b"12 18\n")
                returncode, out, err, peak = run_measured(typed)
                self.assertEqual(returncode, status)
                self.assert_output_then_pause(out, output)
                self.assertTrue(err.startswith(error), err[:200])
                self.assertLess(peak - baseline, 4096, "memory grew with the input")

    def test_endless_input_ends_the_run_at_once(self):
        cases = [
            (b"\0", b"Errore: il numeratore \"" + b"\\x00" * 24 + b"...\" non e' un numero intero."),
            (b"7", b"Errore: il numeratore " + b"7" * 24 + b"... e' fuori dall'intervallo ammesso."),
            (b"x", b"Errore: il numeratore \"" + b"x" * 24 + b"...\" non e' un numero intero."),
        ]
        for repeated, error in cases:
            with self.subTest(repeated=repeated):
                endless, feeding = os.pipe()
                process = subprocess.Popen(PROGRAM, stdin=endless, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE)
                os.close(endless)

                def feed(end=feeding, data=repeated * 65536):
                    with contextlib.suppress(BrokenPipeError), open(end, "wb") as pipe:
                        while True:
                            pipe.write(data)

                threading.Thread(target=feed, daemon=True).start()
                try:
                    out, err = process.communicate(timeout=30)
                finally:
                    process.kill()
                self.assertEqual(process.returncode, 1)
                self.assert_output_then_pause(out, PROMPT)
                self.assertTrue(err.startswith(error), err)

    def test_a_result_that_cannot_be_written_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        with open("/dev/full", "wb") as full:
            done = run(b"12 18\n", stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertNotEqual(done.stderr, b"")

    def test_a_result_whose_reader_has_gone_fails(self):
        # SIGPIPE ignored, as some callers leave it: the write fails instead of ending the process.
        process = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE,
                                   preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        try:
            # The prompt arrives while the program waits for its input: it was flushed first.
            shown = b""
            while len(shown) < len(PROMPT):
                ready, _, _ = select.select([process.stdout], [], [], 30)
                self.assertTrue(ready, f"the prompt did not come before the input: {shown!r}")
                chunk = os.read(process.stdout.fileno(), len(PROMPT) - len(shown))
                self.assertNotEqual(chunk, b"", "standard output ended before the prompt")
                shown += chunk
            self.assertEqual(shown, PROMPT)
            process.stdout.close()
            process.stdin.write(b"12 18\n")
            process.stdin.close()
            # The result line is flushed before the status is decided, so the failure counts.
            errors = process.stderr.read()
            self.assertEqual(process.wait(timeout=30), 1)
            self.assertTrue(errors.startswith(b"Errore: non e' stato possibile scrivere"), errors)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


# A small job-control shell, as the program meets one in a terminal: it leads the session, starts
# the program as the foreground process group, and reports on the pipe given as its first
# argument the program's pid, every stop, and the exit status. Being the program's parent in the
# same session, it keeps the program's process group from being orphaned, so a stop signal stops
# it as it would under a real shell. After a stop it takes the terminal back, as a shell does,
# and waits for a command on the pipe given as its second argument: "fg" gives the terminal to
# the program and continues it, "bg" continues it in the background. On SIGUSR1 it takes the
# terminal back while the program runs, and reports that it did. Its other arguments: the signals
# that it and the program ignore, comma-separated without SIG ("HUP" as under nohup, or "-" for
# none), a file for the program's standard output or "-" for the terminal, and the program.
SHELL = r"""
import os, resource, signal, sys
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
"""


class OnATerminal(unittest.TestCase):
    """The program runs on a pseudo-terminal, in the foreground, under a job-control shell."""

    def setUp(self):
        if WINDOWS:
            self.skipTest("a Windows console is not a pseudo-terminal")
        if WEB:
            self.skipTest("the page is the terminal of the WebAssembly module")
        self.start()

    def start(self, ignored="-", output="-", alone=False, hold=None):
        """Starts the program under the shell, or with alone=True as the leader of a session of
        its own, as a terminal window runs it: then no shell could continue it after a stop.
        hold=(N, "before" or "after") holds the program's Nth tcsetattr call until let_go()."""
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
                [sys.executable, "-c", SHELL, str(report_end), str(command_end), ignored, output]
                + program, pass_fds=(report_end, command_end) + kept, **on_the_terminal)
            kept += (report_end, command_end)
            self.reports = reports
        for end in kept:
            os.close(end)
        if not alone:
            self.pid = int(self.next_report(b"pid"))

    def tearDown(self):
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

    def wait_until_sleeping_in(self, channels):
        """Waits until the program sleeps in one of these kernel functions with no signal
        pending, so that what the test does next finds it there and not on its way."""
        deadline = time.monotonic() + 10
        while True:
            try:
                with open(f"/proc/{self.pid}/wchan") as wchan, \
                        open(f"/proc/{self.pid}/status") as st:
                    waiting_in, fields = wchan.read(), dict(
                        line.split(":", 1) for line in st.read().splitlines())
            except FileNotFoundError:
                self.fail("the program ended")
            pending = int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
            state = fields["State"].split()[0]
            self.assertNotIn(state, ("Z", "X"), "the program ended")
            # Where the kernel hides its wait channels (it shows 0), asleep is the best sign.
            sleeping = (waiting_in.split(".")[0] in channels or
                        waiting_in == "0" and state == "S")
            if sleeping and pending == 0:
                return
            self.assertLess(time.monotonic(), deadline,
                            f"the program never slept in {channels} (it is in {waiting_in})")
            time.sleep(0.002)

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

    def test_prompt_result_and_pause_then_any_key_ends_it(self):
        # Ctrl-C, Ctrl-D and Ctrl-Z are keys like any other, and so are Ctrl-S and Ctrl-Q, which
        # would otherwise freeze and thaw the terminal; an arrow sends several bytes at once, or
        # in two pieces over a slow connection; a paste sends many.
        keys = [(b"x",), (b"\x03",), (b"\x04",), (b"\x1a",), (b"\x13",), (b"\x11",),
                (b"\x1b[A",), (b"\x1b", b"[A"), (b"\x1bO", b"P"), (b"incollato " * 300,)]
        for key in keys:
            with self.subTest(key=key[0][:10]):
                if key != keys[0]:
                    self.tearDown()
                    self.start()
                self.read_until(PROMPT)
                self.assert_still_waiting()
                os.write(self.master, b"12 18\n")
                self.read_until(PAUSE)
                self.assertEqual(self.screen,
                                 PROMPT + b"12 18\r\n" + RESULT + b"2/3\r\n" + PAUSE)
                self.assert_still_waiting()
                for piece in key[:-1]:
                    os.write(self.master, piece)
                    time.sleep(0.01)
                self.assert_key_ends_the_pause(key[-1])

    def test_a_key_typed_before_the_pause_does_not_end_it(self):
        self.reach_the_pause(b"6 3\nx")
        self.assert_still_waiting()
        os.write(self.master, b"y")
        self.assertEqual(self.status(), 0)

    def test_bad_input_is_explained_and_still_paused(self):
        self.reach_the_pause(b"dodici 18\n")
        self.assertIn(b"Errore: il numeratore \"dodici\" non e' un numero intero.", self.screen)
        self.assert_still_waiting()
        os.write(self.master, b" ")
        self.assertEqual(self.status(), 1)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_the_pause_waits_on_the_terminal_when_the_output_goes_to_a_file(self):
        self.tearDown()
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "risultato.txt")
            self.start(output=output)
            os.write(self.master, b"12 18\n")
            expected = PROMPT + RESULT + b"2/3\n" + PAUSE
            deadline = time.monotonic() + 10
            written = b""
            while written != expected:
                self.assertLess(time.monotonic(), deadline, f"the file holds {written!r}")
                time.sleep(0.01)
                with contextlib.suppress(FileNotFoundError), open(output, "rb") as result:
                    written = result.read()
            self.wait_until_reading()
            self.assert_still_waiting()
            os.write(self.master, b"x")
            self.assertEqual(self.status(), 0)
            with open(output, "rb") as result:
                self.assertEqual(result.read(), expected + b"\n")
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_terminal_is_restored_when_a_signal_ends_the_pause(self):
        for ending in [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM]:
            with self.subTest(signal=ending.name):
                if ending != signal.SIGHUP:
                    self.tearDown()
                    self.start()
                self.reach_the_pause(b"6 3\n")
                self.assertNotEqual(termios.tcgetattr(self.slave), self.before)
                os.kill(self.pid, ending)
                self.assertEqual(self.status(), -ending)
                self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_a_hangup_the_caller_ignored_stays_ignored(self):
        self.tearDown()
        self.start(ignored="HUP")
        self.reach_the_pause()
        os.kill(self.pid, signal.SIGHUP)
        self.assert_still_waiting()
        os.write(self.master, b"x")
        self.assertEqual(self.status(), 0)

    def test_a_terminal_that_goes_away_ends_the_pause_even_with_hangups_ignored(self):
        self.tearDown()
        self.start(ignored="HUP")
        self.reach_the_pause()
        os.close(self.master)
        self.master = None
        # The result line was written before the terminal went.
        self.assertEqual(self.status(), 0)

    def stop(self):
        """Stops the program at the pause; the shell then has the terminal, as it was."""
        os.kill(self.pid, signal.SIGTSTP)
        self.assertEqual(self.next_report(b"stopped"), signal.SIGTSTP)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def bring_back(self, raw):
        """Continues the program in the foreground, where it waits key-at-a-time again."""
        self.to_the_shell(b"fg")
        self.wait_until_reading()
        self.assertEqual(termios.tcgetattr(self.slave), raw)

    def test_a_stop_gives_the_terminal_back_and_each_continue_resumes_the_pause(self):
        self.reach_the_pause()
        raw = termios.tcgetattr(self.slave)
        # Three times: the handler arms itself again after each stop, and a handler that armed
        # another in its place would still restore the terminal at the second stop, not the third.
        for _ in range(3):
            self.stop()
            self.bring_back(raw)
        self.assert_still_waiting()
        self.assert_key_ends_the_pause()

    def test_a_continue_in_the_background_leaves_the_terminal_alone(self):
        self.reach_the_pause()
        raw = termios.tcgetattr(self.slave)
        self.stop()
        self.to_the_shell(b"bg")
        # In the background the program may not read the terminal: it stops until brought back.
        self.assertEqual(self.next_report(b"stopped"), signal.SIGTTIN)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.bring_back(raw)
        self.assert_key_ends_the_pause()

    def test_a_stop_that_the_kernel_discards_leaves_the_pause_waiting_for_a_key(self):
        self.tearDown()
        self.start(alone=True)
        self.reach_the_pause()
        raw = termios.tcgetattr(self.slave)
        os.kill(self.pid, signal.SIGTSTP)
        self.wait_until_reading()
        with open(f"/proc/{self.pid}/stat") as stat:
            self.assertNotEqual(stat.read().rsplit(")", 1)[1].split()[0], "T", "it stopped")
        self.assertEqual(termios.tcgetattr(self.slave), raw)
        self.assert_key_ends_the_pause()

    def test_the_check_for_bytes_left_sees_the_tail_of_a_key(self):
        # Proves the check that the other tests rely on: in line mode, bytes without a line break
        # are not counted as input by the kernel, yet the shell reads them.
        self.reach_the_pause()
        self.assert_key_ends_the_pause()
        os.write(self.master, b"[A")
        # Echoed, it has reached the terminal's input.
        self.read_until(PAUSE + b"\r\n[A")
        with self.assertRaises(AssertionError):
            self.assert_nothing_left_for_the_shell()

    def test_a_signal_while_the_rest_of_a_key_is_awaited_does_not_end_the_wait(self):
        # Otherwise the rest of the key comes after the terminal is back in line mode, and the
        # shell gets it. The signal must come while the pause waits for the rest: a machine too
        # slow to send it within that time tries again.
        for attempt in range(5):
            if attempt:
                self.tearDown()
                self.start()
            self.reach_the_pause()
            first_byte = time.monotonic()
            os.write(self.master, b"\x1b")
            self.wait_until_sleeping_in(POLLING)
            os.kill(self.pid, signal.SIGCONT)
            if time.monotonic() - first_byte < REST_OF_KEY / 2:
                break
        else:
            self.skipTest("the signal never came while the rest of a key was awaited")
        self.wait_until_sleeping_in(POLLING)
        self.assert_key_ends_the_pause(b"[A")

    def test_a_pause_that_loses_the_terminal_as_a_key_arrives_ends(self):
        # With SIGTTIN ignored, a read from the background fails instead of stopping the program.
        # Putting the terminal back from the background then stops it, as it stops any job that
        # changes the terminal; brought back, it ends.
        self.tearDown()
        self.start(ignored="TTIN")
        self.reach_the_pause()
        raw = termios.tcgetattr(self.slave)
        os.kill(self.shell.pid, signal.SIGUSR1)
        self.next_report(b"took")
        # The read already waiting takes the first byte; the next read fails.
        os.write(self.master, b"\x1b")
        self.wait_until_sleeping_in(POLLING)
        os.write(self.master, b"[A")
        self.assertEqual(self.next_report(b"stopped"), signal.SIGTTOU)
        self.assertEqual(termios.tcgetattr(self.slave), raw)
        self.to_the_shell(b"fg")
        self.assertEqual(self.status(), 0)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.assert_nothing_left_for_the_shell()

    def test_a_stop_after_the_pause_leaves_the_terminal_as_it_was(self):
        # The pause's handlers are gone once it ends: a stop and a continue while the last line
        # waits on a full standard output must not make the terminal key-at-a-time again.
        self.tearDown()
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        output = os.path.join(folder, "risultato")
        os.mkfifo(output)
        reader = os.open(output, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        room = fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 4096)
        before_the_last_line = PROMPT + RESULT + b"2/3\n" + PAUSE
        filler = os.open(output, os.O_WRONLY | os.O_NONBLOCK)
        os.write(filler, b"." * (room - len(before_the_last_line)))
        os.close(filler)
        self.start(output=output)
        os.write(self.master, b"12 18\n")
        self.read_until(b"12 18\r\n")
        self.wait_until_reading()
        os.write(self.master, b"x")
        self.wait_until_sleeping_in(WRITING)
        self.stop()
        self.to_the_shell(b"fg")
        self.wait_until_sleeping_in(WRITING)
        written = b""
        deadline = time.monotonic() + 10
        while not written.endswith(before_the_last_line + b"\n"):
            self.assertLess(time.monotonic(), deadline, f"the output ends {written[-100:]!r}")
            select.select([reader], [], [], 0.1)
            with contextlib.suppress(BlockingIOError):
                written += os.read(reader, 65536)
        self.assertEqual(self.status(), 0)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def start_held(self, call, when):
        if HOLD_CALL is None:
            self.skipTest("holding a call needs a library built for the machine that runs the "
                          "program, and the program run by the kernel, not by an emulator")
        self.tearDown()
        self.start(hold=(call, when))

    # The pause calls tcsetattr twice: the first call makes the terminal key-at-a-time, the
    # second puts it back. The tests below hold one of them, to widen a race that would
    # otherwise last a few instructions.
    KEY_AT_A_TIME, PUT_BACK = 1, 2

    def test_a_continue_while_the_terminal_is_put_back_leaves_it_put_back(self):
        # The handlers that make it key-at-a-time again on a continue are still there.
        self.start_held(self.PUT_BACK, "after")
        self.reach_the_pause()
        os.write(self.master, b"x")
        self.until_held()
        os.kill(self.pid, signal.SIGCONT)
        self.let_go()
        self.assertEqual(self.status(), 0)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_a_byte_that_arrives_as_the_terminal_is_put_back_is_not_left_for_the_shell(self):
        self.start_held(self.PUT_BACK, "before")
        self.reach_the_pause()
        os.write(self.master, b"x")
        self.until_held()
        os.write(self.master, b"y")
        self.wait_until_received()
        self.let_go()
        self.assertEqual(self.status(), 0)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.assert_nothing_left_for_the_shell()

    def test_a_key_pressed_as_soon_as_the_pause_shows_ends_it(self):
        self.start_held(self.KEY_AT_A_TIME, "before")
        self.read_until(PROMPT)
        os.write(self.master, b"12 18\n")
        self.until_held()
        # The text may show only once the terminal takes keys one at a time.
        shown_while_held = self.shows(PAUSE, timeout=0.3)
        if shown_while_held:
            os.write(self.master, b"x")
        self.let_go()
        if not shown_while_held:
            self.read_until(PAUSE)
            os.write(self.master, b"x")
        self.assertEqual(self.status(), 0)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)


if __name__ == "__main__":
    PROGRAM = sys.argv[1:]
    if PROGRAM[:1] == ["--windows"]:
        WINDOWS = True
        PROGRAM = PROGRAM[1:]
    elif PROGRAM[:1] == ["--web"]:
        WEB = True
        PROGRAM = PROGRAM[1:]
    if PROGRAM[:1] == ["--hold-call"]:
        HOLD_CALL = PROGRAM[1]
        PROGRAM = PROGRAM[2:]
    if not PROGRAM:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
