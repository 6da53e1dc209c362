"""The built program as a user or a script meets it: through pipes and on a terminal.

Usage: program_test.py [--windows] COMMAND [ARG...]

COMMAND starts the program. With --windows it is a Windows program (run under Wine, say): lines
end in CRLF, the command interpreter's PAUSE follows every run, and there is no terminal test.
"""

import contextlib
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest

PROGRAM = []
WINDOWS = False

PROMPT = b"Assegna una frazione: (num den)  "
RESULT = b"La frazione ridotta risulta: "
PAUSE = b"Premere un tasto per continuare . . . "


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
        """Standard output is what the dialogue writes, followed on Windows by PAUSE's text."""
        if WINDOWS:
            self.assertEqual(output[:len(expected)], expected)
            self.assertNotEqual(output[len(expected):], b"", "PAUSE showed nothing")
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
        for name, how in [("empty", {"stdin": subprocess.DEVNULL}),
                          ("closed", {"preexec_fn": lambda: os.close(0)})]:
            with self.subTest(stdin=name):
                done = subprocess.run(PROGRAM, capture_output=True, timeout=30, **how)
                self.assert_output_then_pause(done.stdout, PROMPT)
                self.assertTrue(done.stderr.startswith(b"Errore: manca il numeratore."))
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

    def test_a_result_that_cannot_be_written_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        with open("/dev/full", "wb") as full:
            done = run(b"12 18\n", stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertNotEqual(done.stderr, b"")


class OnATerminal(unittest.TestCase):
    """The program runs on a pseudo-terminal that is its controlling terminal, as in a shell."""

    def setUp(self):
        if WINDOWS:
            self.skipTest("a Windows console is not a pseudo-terminal")
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.process = subprocess.Popen(
            PROGRAM, stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.screen = b""

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)

    def read_until(self, text, timeout=10):
        deadline = time.monotonic() + timeout
        while text not in self.screen:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.master], [], [], max(left, 0))
            if not ready:
                self.fail(f"{text!r} never appeared; the screen shows {self.screen!r}")
            self.screen += os.read(self.master, 4096)

    def assert_still_waiting(self):
        time.sleep(0.3)
        self.assertIsNone(self.process.poll(), "the program did not wait")

    def test_prompt_result_and_pause_then_any_key_ends_it(self):
        # Ctrl-C and Ctrl-D are keys like any other; an arrow sends several bytes at once.
        for key in [b"x", b"\x03", b"\x04", b"\x1b[A"]:
            with self.subTest(key=key):
                if key != b"x":
                    self.tearDown()
                    self.setUp()
                self.read_until(PROMPT)
                self.assert_still_waiting()
                os.write(self.master, b"12 18\n")
                self.read_until(PAUSE)
                self.assertEqual(self.screen,
                                 PROMPT + b"12 18\r\n" + RESULT + b"2/3\r\n" + PAUSE)
                self.assert_still_waiting()
                os.write(self.master, key)
                self.assertEqual(self.process.wait(timeout=10), 0)
                self.read_until(PAUSE + b"\r\n")
                self.assertTrue(self.screen.endswith(PAUSE + b"\r\n"), "the key was echoed")
                self.assertEqual(termios.tcgetattr(self.slave), self.before)
                # Nothing of the key is left over for the shell to read.
                pending = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
                self.assertEqual(int.from_bytes(pending, sys.byteorder), 0)

    def test_bad_input_is_explained_and_still_paused(self):
        self.read_until(PROMPT)
        os.write(self.master, b"dodici 18\n")
        self.read_until(PAUSE)
        self.assertIn(b"Errore: il numeratore \"dodici\" non e' un numero intero.", self.screen)
        self.assert_still_waiting()
        os.write(self.master, b" ")
        self.assertEqual(self.process.wait(timeout=10), 1)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_terminal_is_restored_when_ended_by_a_signal_during_the_pause(self):
        self.read_until(PROMPT)
        os.write(self.master, b"6 3\n")
        self.read_until(PAUSE)
        self.assertNotEqual(termios.tcgetattr(self.slave), self.before)
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=10), -signal.SIGTERM)
        self.assertEqual(termios.tcgetattr(self.slave), self.before)


if __name__ == "__main__":
    PROGRAM = sys.argv[1:]
    if PROGRAM[:1] == ["--windows"]:
        WINDOWS = True
        PROGRAM = PROGRAM[1:]
    if not PROGRAM:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
