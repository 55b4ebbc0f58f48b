"""The program on a pseudo-terminal, as a person at a shell uses it."""

import errno
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (BANNER, COMMAND, COUNTDOWN_SECONDS, CREATE, FAILURE, ID_PROMPT, LEVEL_PROMPT,
                     STEPS, Terminal, check_countdown_timing, link, read_chunk, stop_message)


def on_terminal(written: bytes) -> bytes:
    """What the terminal shows of the program's bytes: it turns each LF
    into CR LF."""
    return written.replace(b"\n", b"\r\n")


class TerminalSession(unittest.TestCase):
    def setUp(self):
        self.terminal = Terminal()
        self.addCleanup(self.terminal.close)

    def start_cycle(self):
        self.terminal.expect(on_terminal(BANNER + ID_PROMPT))

    def assert_interrupted(self, status: int):
        self.assertTrue(os.WIFSIGNALED(status), f"wait status {status:#x}")
        self.assertEqual(os.WTERMSIG(status), signal.SIGINT)

    def test_prompts_wait_for_typed_answers_and_the_link_follows(self):
        self.start_cycle()
        self.assertNotIn(LEVEL_PROMPT, self.terminal.seen)
        self.terminal.type(b"42\r")  # Enter
        self.terminal.expect(b"42\r\n" + LEVEL_PROMPT)
        self.terminal.type(b"KICK-BAN\r")
        self.terminal.expect(b"KICK-BAN\r\n" + on_terminal(link(b"42", b"KICK-BAN") + b"\n" + CREATE))

    def test_countdown_appears_second_by_second(self):
        self.start_cycle()
        answered = time.monotonic()  # output may be read late, but the answer is not read early
        self.terminal.type(b"42\rADMIN\r")
        created = self.terminal.expect(on_terminal(link(b"42", b"ADMIN") + b"\n" + CREATE))
        arrived = [self.terminal.expect(on_terminal(b"\n" + step)) for step in STEPS]
        check_countdown_timing(self, answered, created, arrived)
        self.terminal.expect(on_terminal(STEPS[-1] + BANNER), timeout=0.5)  # the next banner at once

    def test_ctrl_c_at_a_prompt_interrupts(self):
        self.start_cycle()
        self.terminal.type(b"\x03")
        self.assert_interrupted(self.terminal.wait(timeout=1))

    def test_ctrl_c_during_the_countdown_interrupts(self):
        self.start_cycle()
        self.terminal.type(b"42\rNORMAL\r")
        self.terminal.expect(on_terminal(link(b"42", b"NORMAL") + b"\n" + CREATE))
        self.terminal.type(b"\x03")
        self.assert_interrupted(self.terminal.wait(timeout=0.5))
        self.assertNotIn(on_terminal(b"\n" + STEPS[0]), self.terminal.seen)

    def test_ctrl_d_ends_with_failure_status_on_a_line_of_its_own(self):
        self.start_cycle()
        self.terminal.type(b"42\r")
        self.terminal.expect(LEVEL_PROMPT)
        self.terminal.type(b"\x04")
        status = self.terminal.wait(timeout=1)
        self.assertTrue(os.WIFEXITED(status), f"wait status {status:#x}")
        self.assertEqual(os.WEXITSTATUS(status), FAILURE)
        self.assertTrue(self.terminal.seen.endswith(LEVEL_PROMPT + b"\r\n"), self.terminal.seen[-40:])

    def assert_ended_with_failure(self):
        status = self.terminal.wait(timeout=1)
        self.assertTrue(os.WIFEXITED(status), f"wait status {status:#x}")
        self.assertEqual(os.WEXITSTATUS(status), FAILURE)

    def test_end_of_input_after_typed_text_is_final(self):
        # The first Ctrl-D hands over "42" without a line end, the second
        # reports the end of input; a terminal would go on reading after it.
        # The line the terminal left open after "42" is ended before the
        # next prompt, as Enter would have ended it.
        self.start_cycle()
        self.terminal.type(b"42\x04")
        self.terminal.expect(b"42")
        self.terminal.type(b"\x04")
        self.terminal.expect(b"42\r\n" + LEVEL_PROMPT)
        self.assert_ended_with_failure()
        self.assertTrue(self.terminal.seen.endswith(LEVEL_PROMPT + b"\r\n"), self.terminal.seen[-40:])

    def test_a_level_ended_by_ctrl_d_finishes_its_cycle_and_then_the_program(self):
        self.start_cycle()
        self.terminal.type(b"42\r")
        self.terminal.expect(LEVEL_PROMPT)
        self.terminal.type(b"NORMAL\x04")
        self.terminal.expect(b"NORMAL")
        self.terminal.type(b"\x04")
        self.terminal.expect(b"NORMAL\r\n" + on_terminal(link(b"42", b"NORMAL") + b"\n" + CREATE))
        self.terminal.expect(on_terminal(STEPS[-1] + BANNER + ID_PROMPT),
                             timeout=COUNTDOWN_SECONDS + 2)
        self.assert_ended_with_failure()
        self.assertTrue(self.terminal.seen.endswith(ID_PROMPT + b"\r\n"), self.terminal.seen[-40:])


# Where standard output or standard error goes in PromptLineAtTheStop.
TERMINAL = "the terminal"  # for standard error, the terminal opened anew by its name
OTHER_TERMINAL = "another terminal"
FILE = "a file"
PIPE = "a pipe"
NULL = "the null device"
SAME = "the same"  # standard error only: 2>&1


class Outputs:
    """The places that standard output and standard error go to, and what
    each holds once the program has ended: a terminal shows, a file or a
    pipe holds, the null device keeps nothing."""

    def __init__(self, stdout: str, stderr: str):
        self.terminal, terminal_side = os.openpty()
        self.to_read = [self.terminal]  # terminals and pipes, read while the program runs
        self.given = [terminal_side]  # the descriptors to close once the program has them
        self.files = []
        self.stdout, self.held_on_stdout = self.open(stdout, terminal_side)
        if stderr == SAME:
            self.stderr, self.held_on_stderr = self.stdout, self.held_on_stdout
        else:
            self.stderr, self.held_on_stderr = self.open(stderr, terminal_side)

    def open(self, kind: str, terminal_side: int):
        """A descriptor for the program, and a function that tells what its
        place holds, given what was read from the terminals and pipes."""
        if kind in (TERMINAL, OTHER_TERMINAL, PIPE):
            if kind == TERMINAL:
                read_end = self.terminal
                fd = os.open(os.ttyname(terminal_side), os.O_WRONLY | os.O_NOCTTY)
            else:
                read_end, fd = os.openpty() if kind == OTHER_TERMINAL else os.pipe()
                self.to_read.append(read_end)
            self.given.append(fd)
            return fd, lambda received: bytes(received[read_end])
        if kind == FILE:
            written = tempfile.TemporaryFile()
            self.files.append(written)
            return written.fileno(), lambda received: (written.seek(0), written.read())[1]
        fd = os.open(os.devnull, os.O_WRONLY)
        self.given.append(fd)
        return fd, lambda received: b""

    def run(self, stdin) -> tuple:
        """Runs the program: what the places of its standard output and
        standard error hold, and its exit status."""
        process = subprocess.Popen(COMMAND, stdin=stdin, stdout=self.stdout, stderr=self.stderr)
        for fd in self.given:
            os.close(fd)
        received = {fd: bytearray() for fd in self.to_read}
        open_ends = set(self.to_read)
        while open_ends:  # each reaches its end when the program has ended
            ready = select.select(list(open_ends), [], [], 10)[0]
            if not ready:
                process.kill()
                raise AssertionError(f"still running after 10 s; read {received}")
            for fd in ready:
                chunk = read_chunk(fd, 0)
                received[fd] += chunk or b""
                if not chunk:
                    open_ends.discard(fd)
        status = process.wait(timeout=10)
        return self.held_on_stdout(received), self.held_on_stderr(received), status

    def close(self):
        for fd in self.to_read:
            os.close(fd)
        for written in self.files:
            written.close()


class PromptLineAtTheStop(unittest.TestCase):
    """When input ends at a prompt or a read fails there, the prompt's line
    is ended where the user sees it: on standard error when that is the
    same terminal, else on standard output when that is a terminal, and
    never in a file or pipe. A message into the file or pipe of the prompt
    starts a line of its own."""

    CANNOT_READ = stop_message("read_failed", os.strerror(errno.EISDIR).encode())
    PROMPT = BANNER + ID_PROMPT
    # standard output, standard error, after the prompt on standard output,
    # standard error at the end of input, and at a failed read
    CASES = [
        (TERMINAL, SAME, b"", b"\n", b"\n" + CANNOT_READ),
        (TERMINAL, TERMINAL, b"", b"\n", b"\n" + CANNOT_READ),
        (TERMINAL, OTHER_TERMINAL, b"\n", b"", CANNOT_READ),
        (TERMINAL, FILE, b"\n", b"", CANNOT_READ),
        (TERMINAL, PIPE, b"\n", b"", CANNOT_READ),
        (TERMINAL, NULL, b"\n", b"", CANNOT_READ),
        (FILE, TERMINAL, b"", b"", CANNOT_READ),
        (FILE, SAME, b"", b"", b"\n" + CANNOT_READ),
        (FILE, FILE, b"", b"", CANNOT_READ),
        (FILE, NULL, b"", b"", CANNOT_READ),
        (PIPE, TERMINAL, b"", b"", CANNOT_READ),
        (PIPE, SAME, b"", b"", b"\n" + CANNOT_READ),
        (PIPE, PIPE, b"", b"", CANNOT_READ),
        (PIPE, NULL, b"", b"", CANNOT_READ),
        (NULL, TERMINAL, b"", b"", CANNOT_READ),
        (NULL, FILE, b"", b"", CANNOT_READ),
        (NULL, SAME, b"", b"", b"\n" + CANNOT_READ),
    ]

    def expected(self, stdout: str, stderr: str, output: bytes, error: bytes) -> tuple:
        """What the places of standard output and standard error hold, when
        the program writes `output` and then `error` on them."""
        def held(kind: str, written: bytes) -> bytes:
            if kind in (TERMINAL, OTHER_TERMINAL):
                return on_terminal(written)
            return b"" if kind == NULL else written
        if stderr == SAME or stdout == stderr == TERMINAL:
            both = held(stdout, output + error)
            return both, both
        return held(stdout, output), held(stderr, error)

    def check(self, stdin, failed_read: bool):
        for stdout, stderr, tail, at_end, at_failed_read in self.CASES:
            with self.subTest(stdout=stdout, stderr=stderr):
                outputs = Outputs(stdout, stderr)
                self.addCleanup(outputs.close)
                on_stdout, on_stderr, status = outputs.run(stdin)
                self.assertEqual(status, FAILURE)
                error = at_failed_read if failed_read else at_end
                self.assertEqual((on_stdout, on_stderr),
                                 self.expected(stdout, stderr, self.PROMPT + tail, error))

    def test_at_the_end_of_input(self):
        self.check(subprocess.DEVNULL, failed_read=False)

    def test_at_a_failed_read(self):
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, directory)
        self.check(directory, failed_read=True)


if __name__ == "__main__":
    unittest.main()
