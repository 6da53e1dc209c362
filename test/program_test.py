"""The built program as a user or a script meets it through pipes.

Usage: program_test.py [--windows | --web] COMMAND [ARG...]

COMMAND starts the program. With --windows it is a Windows program (run under Wine, say): lines
end in CRLF, and the command interpreter's PAUSE follows every run. With --web it is the page's
WebAssembly module (run under Node's WASI, say): its pause shows its text and waits for the page,
which under a plain runner returns at once. On a terminal the program is tested by
terminal_test.py.
"""

import contextlib
import os
import select
import signal
import subprocess
import sys
import threading
import unittest

PROGRAM = []
WINDOWS = False
WEB = False

PROMPT = b"Assegna una frazione: (num den)  "
RESULT = b"La frazione ridotta risulta: "
PAUSE = b"Premere un tasto per continuare . . . "


def newline():
    return b"\r\n" if WINDOWS else b"\n"


# Wine's server ends a Windows process with SIGKILL when it has not gone a moment after its last
# thread ended (the server polls it, then kills it). Under emulation on a busy machine a program
# that has finished, its output written and its exit code given to Wine, can take that long to
# go, and the status its parent sees is then SIGKILL's, not the program's. The program never
# kills itself, and the tests' own limits end a hung program otherwise (an exception, or a
# failure that says so), so under Wine such a status is told apart from a failing one: the run
# is made again, a few times at most, and if the status is still lost, only the status goes
# unchecked; the output is whole, and is checked.
KILLED = -signal.SIGKILL
ATTEMPTS = 3


def killed_by_wine(status):
    return WINDOWS and status == KILLED


def again_if_killed(run_once):
    """Returns what RUN_ONCE returns (a result with a returncode, or a tuple that begins with
    it), running it again while Wine's server killed the program."""
    for _ in range(ATTEMPTS - 1):
        result = run_once()
        status = result[0] if isinstance(result, tuple) else result.returncode
        if not killed_by_wine(status):
            return result
        print("Wine's server killed the program as it ended: run again", file=sys.stderr)
    return run_once()


def run(typed, stdout=subprocess.PIPE, args=(), **how):
    """Runs the program on the bytes TYPED (None with a standard input in HOW)."""
    return again_if_killed(lambda: subprocess.run(
        PROGRAM + list(args), input=typed, stdout=stdout, stderr=subprocess.PIPE, timeout=30,
        **how))


def run_measured(stdin, timeout=60):
    """Runs the program; returns its status, output, errors and peak memory in KiB."""
    return again_if_killed(lambda: run_measured_once(stdin, timeout))


def run_measured_once(stdin, timeout):
    process = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    received = {}

    def drain(stream):
        received[stream] = stream.read()
        stream.close()

    readers = [threading.Thread(target=drain, args=(s,)) for s in (process.stdout, process.stderr)]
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
    return process.returncode, received[process.stdout], received[process.stderr], usage.ru_maxrss


class ThroughPipes(unittest.TestCase):
    def assert_status(self, status, expected):
        """The program's exit status is EXPECTED, unless Wine's server took it (above)."""
        if killed_by_wine(status):
            print("Wine's server killed the program each time as it ended: its status is lost",
                  file=sys.stderr)
            return
        self.assertEqual(status, expected)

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
            (b"12 18 ciao\n", b"2/3"),
            (b"-2147483648 -2147483648\n", b"-1/-1"),
            (b"2147483647 2147483646\n", b"2147483647/2147483646"),
            (b"2146654199 2146654199\n", b"1/1   vale a dire  1"),
        ]
        for typed, result in cases:
            with self.subTest(typed=typed):
                done = run(typed)
                self.assert_output_then_pause(done.stdout, PROMPT + RESULT + result + newline())
                self.assertEqual(done.stderr, b"")
                self.assert_status(done.returncode, 0)

    def test_the_pause_speaks_italian(self):
        if not WINDOWS:
            self.skipTest("only the Windows command interpreter's PAUSE has a text of its own")
        done = run(b"12 18\n")
        shown = done.stdout[len(PROMPT + RESULT + b"2/3" + newline()):]
        self.assertTrue(shown.startswith(b"Premere un tasto"), shown)

    def test_ignores_command_line_arguments(self):
        done = run(b"12 18\n", args=["--help", "7", "9"])
        self.assert_output_then_pause(done.stdout, PROMPT + RESULT + b"2/3" + newline())
        self.assert_status(done.returncode, 0)

    def test_input_that_is_not_two_terms_fails_with_one_line_of_explanation(self):
        for typed in [b"", b"12", b"-", b"12 -", b"abc 18", b"2147483648 1", b"1/2\n",
                      b"1 2,5\n", b"3 12.5"]:
            with self.subTest(typed=typed):
                done = run(typed)
                self.assert_output_then_pause(done.stdout, PROMPT)
                self.assertTrue(done.stderr.startswith(b"Errore: "), done.stderr)
                self.assertEqual(done.stderr.count(b"\n"), 1)
                self.assertTrue(done.stderr.endswith(b"separati da uno spazio." + newline()))
                self.assert_status(done.returncode, 1)

    def test_no_input_at_all_fails_as_missing_input(self):
        done = run(None, stdin=subprocess.DEVNULL)
        self.assert_output_then_pause(done.stdout, PROMPT)
        self.assertTrue(done.stderr.startswith(b"Errore: manca il numeratore."))
        self.assert_status(done.returncode, 1)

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
                done = run(None, **how)
                self.assert_output_then_pause(done.stdout, PROMPT)
                self.assertEqual(done.stderr,
                                 b"Errore: non e' stato possibile leggere il numeratore.\n")
                self.assert_status(done.returncode, 1)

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
                self.assert_status(returncode, status)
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
                def run_once(repeated=repeated):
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
                    return process.returncode, out, err

                returncode, out, err = again_if_killed(run_once)
                self.assert_status(returncode, 1)
                self.assert_output_then_pause(out, PROMPT)
                self.assertTrue(err.startswith(error), err)

    def test_a_result_that_cannot_be_written_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        with open("/dev/full", "wb") as full:
            done = run(b"12 18\n", stdout=full)
        self.assert_status(done.returncode, 1)
        self.assertNotEqual(done.stderr, b"")

    def test_a_result_whose_reader_has_gone_fails(self):
        def run_once():
            # SIGPIPE ignored, as some callers leave it: the write fails instead of ending the
            # process.
            process = subprocess.Popen(
                PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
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
                return process.wait(timeout=30), errors
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()

        status, errors = again_if_killed(run_once)
        self.assert_status(status, 1)
        self.assertTrue(errors.startswith(b"Errore: non e' stato possibile scrivere"), errors)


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

if __name__ == "__main__":
    PROGRAM = sys.argv[1:]
    if PROGRAM[:1] == ["--windows"]:
        WINDOWS = True
        PROGRAM = PROGRAM[1:]
    elif PROGRAM[:1] == ["--web"]:
        WEB = True
        PROGRAM = PROGRAM[1:]
    if not PROGRAM:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
