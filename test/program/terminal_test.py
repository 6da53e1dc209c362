"""The built program on a terminal, as a user meets it: in the foreground of a job-control
shell, through every way the pause can end, and through the races of its terminal calls.

Usage: terminal_test.py [--hold-call LIBRARY] COMMAND [ARG...]

COMMAND starts the program (Windows programs and the page's module have no such terminal).
With --hold-call, LIBRARY is support/hold_call.cpp built for this machine: the tests that
widen the pause's races preload it into the program to hold one of its terminal calls.
"""

import contextlib
import fcntl
import os
import select
import shutil
import signal
import sys
import tempfile
import termios
import time
import unittest

import terminal
from terminal import (
    PAUSE, PROMPT, RESULT, WHAT_TO_TYPE, WRITING, TerminalTestCase)


class OnATerminal(TerminalTestCase):
    """The program runs on a pseudo-terminal, in the foreground, under a job-control shell."""

    def test_prompt_result_and_pause_then_any_key_ends_it(self):
        # Ctrl-C, Ctrl-D and Ctrl-Z are keys like any other, and so are Ctrl-S and Ctrl-Q, which
        # would otherwise freeze and thaw the terminal; an arrow sends several bytes at once, or
        # in two pieces over a slow connection; a paste sends many.
        keys = [(b"x",), (b"\x03",), (b"\x04",), (b"\x1a",), (b"\x13",), (b"\x11",),
                (b"\x1b[A",), (b"\x1b", b"[A"), (b"\x1bO", b"P"), (b"incollato " * 300,)]
        for key in keys:
            with self.subTest(key=key[0][:10]):
                for attempt in range(5):
                    if key != keys[0] or attempt:
                        self.restart()
                    self.read_until(PROMPT)
                    self.assert_still_waiting()
                    os.write(self.master, b"12 18\n")
                    self.read_until(PAUSE)
                    self.assertEqual(self.screen,
                                     PROMPT + b"12 18\r\n" + RESULT + b"2/3\r\n" + PAUSE)
                    self.assert_still_waiting()
                    if self.first_pieces_in_time(key[:-1]):
                        break
                else:
                    self.fail("this machine never sent a key's pieces within the wait for them")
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

    def test_what_follows_a_ctrl_d_starts_a_line_of_its_own(self):
        # Ctrl-D ends the input where the cursor is, after the echo of what was typed on the line;
        # after Enter the line has already ended.
        missing_numerator = b"Errore: manca il numeratore.\r\n" + WHAT_TO_TYPE + b"\r\n"
        missing_denominator = b"Errore: manca il denominatore.\r\n" + WHAT_TO_TYPE + b"\r\n"
        cases = [
            (b"\x04", b"\r\n" + missing_numerator, 1),
            (b"12\x04\x04", b"12\r\n" + missing_denominator, 1),
            (b"12\n\x04", b"12\r\n" + missing_denominator, 1),
            (b"12 18\x04\x04", b"12 18\r\n" + RESULT + b"2/3\r\n", 0),
        ]
        for typed, shown, status in cases:
            with self.subTest(typed=typed):
                self.restart()
                self.reach_the_pause(typed)
                self.assertEqual(self.screen, PROMPT + shown + PAUSE)
                os.write(self.master, b"x")
                self.assertEqual(self.status(), status)

    def test_the_pause_waits_on_the_terminal_when_the_output_goes_to_a_file(self):
        self.finish()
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
                    self.restart()
                self.reach_the_pause(b"6 3\n")
                self.assertNotEqual(termios.tcgetattr(self.slave), self.before)
                os.kill(self.pid, ending)
                self.assertEqual(self.status(), -ending)
                self.assertEqual(termios.tcgetattr(self.slave), self.before)

    def test_a_hangup_the_caller_ignored_stays_ignored(self):
        self.restart(ignored="HUP")
        self.reach_the_pause()
        os.kill(self.pid, signal.SIGHUP)
        self.assert_still_waiting()
        os.write(self.master, b"x")
        self.assertEqual(self.status(), 0)

    def test_a_terminal_that_goes_away_ends_the_pause_even_with_hangups_ignored(self):
        self.restart(ignored="HUP")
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

    def test_a_stop_and_a_continue_from_outside_while_a_script_runs_the_program(self):
        # A script or a menu's wrapper runs the program as one of its commands, so the program is
        # not the leader of its process group. A stop from outside, sent to the program or to the
        # whole job as `kill %1` sends it, gives the terminal back, unless it is SIGSTOP, which no
        # program can catch; the continue in the foreground makes it key-at-a-time again.
        for stop, to_the_job in [(signal.SIGTSTP, False), (signal.SIGSTOP, False),
                                 (signal.SIGTSTP, True), (signal.SIGSTOP, True)]:
            with self.subTest(stop=stop.name, to_the_job=to_the_job):
                self.restart(script=True)
                self.reach_the_pause()
                raw = termios.tcgetattr(self.slave)
                if to_the_job:
                    os.killpg(self.script, stop)
                    self.assertEqual(self.next_report(b"stopped"), stop)
                else:
                    os.kill(self.pid, stop)
                self.wait_until_stopped()
                if stop == signal.SIGTSTP:
                    self.assertEqual(termios.tcgetattr(self.slave), self.before)
                if to_the_job:
                    self.to_the_shell(b"fg")
                else:
                    os.kill(self.pid, signal.SIGCONT)
                self.wait_until_reading()
                self.assertEqual(termios.tcgetattr(self.slave), raw)
                self.assert_still_waiting()
                self.assert_key_ends_the_pause_and_the_script_goes_on()

    def assert_key_ends_the_pause_and_the_script_goes_on(self):
        os.write(self.master, b"x")
        self.assertEqual(self.status(), 0)
        self.read_until(PAUSE + b"\r\ndone\r\n")
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.assert_nothing_left_for_the_shell()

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
        self.restart(alone=True)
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
                self.restart()
            self.reach_the_pause()
            first_byte = time.monotonic()
            if not self.first_pieces_in_time([b"\x1b"]):
                continue
            signalled = time.monotonic()
            os.kill(self.pid, signal.SIGCONT)
            if self.polls_for_the_rest(first_byte, signalled):
                break
        else:
            self.skipTest("the signal never came while the rest of a key was awaited")
        self.assert_key_ends_the_pause(b"[A")

    def test_the_rest_of_an_escape_sequence_is_taken_however_late_it_comes(self):
        # Over a slow connection the rest of a key may come long after its start. Once a
        # sequence has begun (ESC [ or ESC O), the pause waits for its end in a read, with no
        # clock running, and takes it whenever it comes; it ends once, with nothing left for the
        # shell. Only a lone ESC, which may be the Escape key, is given just a moment (the test
        # of any key above).
        pieces = [(b"\x1b[", b"A"), (b"\x1bO", b"P"), (b"\x1b[1;5", b"C"), (b"\x1b[1", b";2D"),
                  (b"\x1b[", b"15~")]
        for first, rest in pieces:
            with self.subTest(first=first, rest=rest):
                if (first, rest) != pieces[0]:
                    self.restart()
                self.reach_the_pause()
                taken = self.bytes_read() + len(first)
                os.write(self.master, first)
                self.wait_until_taken(taken)
                self.wait_until_reading()
                self.assert_key_ends_the_pause(rest)
                self.assertEqual(self.screen.count(PAUSE + b"\r\n"), 1)

    def test_a_pause_that_loses_the_terminal_as_a_key_arrives_ends(self):
        # With SIGTTIN ignored, a read from the background fails instead of stopping the program.
        # Putting the terminal back from the background then stops it, as it stops any job that
        # changes the terminal; brought back, it ends.
        # The read already waiting takes the first byte; the next read fails. The rest must come
        # while the pause waits for it: a machine too slow to send it within that time tries
        # again.
        for attempt in range(5):
            self.restart(ignored="TTIN")
            self.reach_the_pause()
            raw = termios.tcgetattr(self.slave)
            os.kill(self.shell.pid, signal.SIGUSR1)
            self.next_report(b"took")
            if self.first_pieces_in_time([b"\x1b"]):
                break
        else:
            self.skipTest("the rest of the key never came while it was awaited")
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
        self.finish()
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

    def start_held(self, call, when, **how):
        if terminal.HOLD_CALL is None:
            self.skipTest("holding a call needs a library built for the machine that runs the "
                          "program, and the program run by the kernel, not by an emulator")
        self.restart(hold=(call, when), **how)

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

    def test_a_stop_of_a_scripts_job_gives_the_terminal_back_though_its_shell_took_it_first(self):
        # A stop sent to the job of a script stops the script too, and its shell may take the
        # terminal back before the program has put it back. The program puts it back all the
        # same and stops, and goes on key-at-a-time once the job is brought back.
        self.start_held(self.PUT_BACK, "before", script=True)
        self.reach_the_pause()
        raw = termios.tcgetattr(self.slave)
        os.killpg(self.script, signal.SIGTSTP)
        self.until_held()
        self.assertEqual(self.next_report(b"stopped"), signal.SIGTSTP)
        self.let_go()
        self.wait_until_stopped()
        self.assertEqual(termios.tcgetattr(self.slave), self.before)
        self.to_the_shell(b"fg")
        self.wait_until_reading()
        self.assertEqual(termios.tcgetattr(self.slave), raw)
        self.assert_key_ends_the_pause_and_the_script_goes_on()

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
    arguments = sys.argv[1:]
    hold_call = None
    if arguments[:1] == ["--hold-call"]:
        hold_call, arguments = arguments[1], arguments[2:]
    if not arguments:
        sys.exit(__doc__)
    terminal.configure(arguments, hold_call)
    unittest.main(argv=sys.argv[:1], verbosity=2)
