"""The built program as a user or a script meets it through pipes.

Usage: program_test.py [--windows | --web] COMMAND [ARG...]

COMMAND starts the program. With --windows it is a Windows program (run under Wine, say): lines
end in CRLF, and the command interpreter's PAUSE follows every run. With --web it is the page's
WebAssembly module (run under Node's WASI, say): its pause shows its text and waits for the page,
which under a plain runner returns at once. On a terminal the program is tested by
terminal_test.py.
"""

import concurrent.futures
import contextlib
import os
import select
import signal
import subprocess
import sys
import threading
import unittest

import texts
from processes import Program

PROGRAM = Program([])
WINDOWS = False
WEB = False

PROMPT, RESULT, PAUSE = (text.encode() for text in (texts.PROMPT, texts.RESULT, texts.PAUSE))


def newline():
    return b"\r\n" if WINDOWS else b"\n"


def run(typed, stdout=subprocess.PIPE, args=(), **how):
    return PROGRAM.run(typed, stdout, args, **how)


def run_each(inputs):
    """The runs of the program on each of INPUTS, two at a time: under an emulator a run takes
    seconds, mostly spent starting, and the runs share nothing."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        return list(pool.map(run, inputs))


class ThroughPipes(unittest.TestCase):
    def assert_status(self, status, expected):
        """The program's exit status is EXPECTED, unless Wine's server took it
        (support/processes.py)."""
        if PROGRAM.killed_by_wine(status):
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

    def assert_run(self, done, output, status, error=b""):
        """A finished run wrote OUTPUT, then the pause's text; on standard error ERROR (bytes,
        exactly, or a check of them); and ended with STATUS."""
        self.assert_output_then_pause(done.stdout, output)
        if callable(error):
            error(done.stderr)
        else:
            self.assertEqual(done.stderr, error)
        self.assert_status(done.returncode, status)

    def error_and_what_to_type(self, errors):
        """ERRORS is a line that says what is wrong, then one that says what to type."""
        self.assertTrue(errors.startswith(b"Errore: "), errors)
        self.assertEqual(errors.count(b"\n"), 2, errors)
        self.assertTrue(any(errors.endswith(advice.encode() + newline())
                            for advice in (texts.WHAT_TO_TYPE, texts.RANGE_TO_TYPE)), errors)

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
            (b"12/18\n", b"2/3"),
            (b"-2147483648 -2147483648\n", b"-1/-1"),
            (b"2147483647 2147483646\n", b"2147483647/2147483646"),
            (b"2146654199 2146654199\n", b"1/1   vale a dire  1"),
        ]
        for (typed, result), done in zip(cases, run_each(typed for typed, _ in cases)):
            with self.subTest(typed=typed):
                self.assert_run(done, PROMPT + RESULT + result + newline(), 0)

    def test_the_pause_speaks_italian(self):
        if not WINDOWS:
            self.skipTest("only the Windows command interpreter's PAUSE has a text of its own")
        done = run(b"12 18\n")
        shown = done.stdout[len(PROMPT + RESULT + b"2/3" + newline()):]
        self.assertTrue(shown.startswith(b"Premere un tasto"), shown)

    def test_ignores_command_line_arguments(self):
        self.assert_run(run(b"12 18\n", args=["--help", "7", "9"]),
                        PROMPT + RESULT + b"2/3" + newline(), 0)

    def test_input_that_is_not_two_terms_fails_with_what_to_type(self):
        inputs = [b"", b"12", b"-", b"12 -", b"abc 18", b"2147483648 1", b"12/\n", b"1 2,5\n",
                  b"3 12.5"]
        for typed, done in zip(inputs, run_each(inputs)):
            with self.subTest(typed=typed):
                self.assert_run(done, PROMPT, 1, self.error_and_what_to_type)

    def test_no_input_at_all_fails_as_missing_input(self):
        self.assert_run(run(None, stdin=subprocess.DEVNULL), PROMPT, 1, lambda errors:
                        self.assertTrue(errors.startswith(b"Errore: manca il numeratore.")))

    def test_input_that_cannot_be_read_is_reported_as_such(self):
        if WINDOWS:
            self.skipTest("Wine hands a Windows program neither a folder nor a closed input")
        folder = os.open("/", os.O_RDONLY)
        self.addCleanup(os.close, folder)
        inputs = [("a folder", {"stdin": folder})]
        # Node opens /dev/null in place of a closed standard input, which then has simply ended.
        if not WEB:
            inputs.append(("closed", {"preexec_fn": lambda: os.close(0)}))
        for name, how in inputs:
            with self.subTest(stdin=name):
                self.assert_run(run(None, **how), PROMPT, 1,
                                b"Errore: non e' stato possibile leggere il numeratore.\n")

    def test_input_at_the_extremes_gets_a_clear_answer_in_constant_memory(self):
        megabyte = 1 << 20
        cases = [
            (lambda: b" \t\n" * megabyte + b"12 18\n", 0, b"",
             PROMPT + RESULT + b"2/3" + newline()),
            (lambda: b"12 18" + b" " * (10 * megabyte), 0, b"",
             PROMPT + RESULT + b"2/3" + newline()),
            (lambda: b"7" * (10 * megabyte) + b" 1\n", 1,
             b"Errore: il numeratore " + b"7" * 24 + b"... e' troppo grande.",
             PROMPT),
            (lambda: b"12 " + b"x" * (10 * megabyte), 1,
             b"Errore: il denominatore \"" + b"x" * 24 + b"...\" non e' un numero intero.", PROMPT),
        ]
        for make_input, status, error, output in cases:
            typed = make_input()
            with self.subTest(typed=typed[:20] + b"..."):
                # A child's peak memory counts this process's own from before the child started
                # the program, so the baseline is taken with the same input already in memory.
                _, _, _, baseline = PROGRAM.run_measured(b"12 18\n")
                returncode, out, err, peak = PROGRAM.run_measured(typed)
                self.assert_status(returncode, status)
                self.assert_output_then_pause(out, output)
                self.assertTrue(err.startswith(error), err[:200])
                self.assertLess(peak - baseline, 4096, "memory grew with the input")

    def test_endless_input_ends_the_run_at_once(self):
        cases = [
            (b"\0", b"Errore: il numeratore \"" + b"\\x00" * 24 + b"...\" non e' un numero intero."),
            (b"7", b"Errore: il numeratore " + b"7" * 24 + b"... e' troppo grande."),
            (b"x", b"Errore: il numeratore \"" + b"x" * 24 + b"...\" non e' un numero intero."),
        ]
        for repeated, error in cases:
            with self.subTest(repeated=repeated):
                def run_once(repeated=repeated):
                    endless, feeding = os.pipe()
                    process = subprocess.Popen(PROGRAM.command, stdin=endless,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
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

                returncode, out, err = PROGRAM.again_if_killed(run_once)
                err = PROGRAM.own_errors(err)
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
                PROGRAM.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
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
                process.stderr.close()
                return process.wait(timeout=30), errors
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()

        status, errors = PROGRAM.again_if_killed(run_once)
        self.assert_status(status, 1)
        self.assertTrue(PROGRAM.own_errors(errors).startswith(
            b"Errore: non e' stato possibile scrivere"), errors)


if __name__ == "__main__":
    command = sys.argv[1:]
    if command[:1] == ["--windows"]:
        WINDOWS = True
        command = command[1:]
    elif command[:1] == ["--web"]:
        WEB = True
        command = command[1:]
    if not command:
        sys.exit(__doc__)
    PROGRAM = Program(command, WINDOWS)
    with PROGRAM.serving():
        passed = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result.wasSuccessful()
    sys.exit(0 if passed else 1)
