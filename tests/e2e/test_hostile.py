"""The program against hostile input and output: huge and odd lines, slow
readers, and signals. Each case ends as it must or writes exactly the right
bytes."""

import errno
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from harness import (BANNER, COMMAND, COUNTDOWN, CREATE, FAILURE, HEAD, ID_PROMPT, LAUNCHER,
                     LEVEL_PROMPT, SHIM, STEPS, as_written_on_linux, cycle, cycle_naming_no_level,
                     last_prompt, link, preloaded, read_chunk, read_until, run, stop_message, tail)

MiB = 1 << 20


class HugeInput(unittest.TestCase):
    def test_100_mib_of_nul_bytes_without_a_line_end(self):
        with subprocess.Popen(["head", "-c", str(100 * MiB), "/dev/zero"], stdout=subprocess.PIPE) as zeros:
            done = run(zeros.stdout)
        self.assertEqual(done.stdout, BANNER + ID_PROMPT + LEVEL_PROMPT)
        self.assertEqual(done.status, FAILURE)

    def test_256_mib_identifier(self):
        size = 256 * MiB
        with tempfile.TemporaryFile() as answers, tempfile.TemporaryFile() as output:
            answers.write(b"7" * size + b"\r\nNORMAL\n")
            answers.seek(0)
            done = run(answers, stdout=output, timeout=120)
            self.assertEqual(done.status, FAILURE)
            self.assertEqual(done.stderr, b"")
            before = BANNER + ID_PROMPT + LEVEL_PROMPT + HEAD
            after = tail(b"NORMAL") + b"\n" + COUNTDOWN + last_prompt()
            self.assertEqual(os.fstat(output.fileno()).st_size, len(before) + size + len(after))
            output.seek(0)
            self.assertEqual(output.read(len(before)), before)
            self.assertEqual(output.read(size), b"7" * size)
            self.assertEqual(output.read(), after)


def limited(limits: dict):
    """Sets the resource limits in the child before it runs the program; no
    core file either way."""
    def apply():
        for limit, value in {resource.RLIMIT_CORE: 0, **limits}.items():
            resource.setrlimit(limit, (value, value))
    return apply


def endless(prefix: bytes):
    """A process that writes `prefix`, then NUL bytes without end."""
    return subprocess.Popen(["sh", "-c", 'printf "%s" "$1"; exec cat /dev/zero', "sh", prefix],
                            stdout=subprocess.PIPE)


class ResourceLimits(unittest.TestCase):
    """Running out of memory for an answer is a failed read and an output
    past the file-size limit a failed write: one line on standard error,
    status 1, and what was written before is exact."""

    def cases(self) -> list:
        """What, limits, endless input after the answers?, answers, output,
        diagnostic. Only POSIX sets these limits; the reasons are its C
        library's words."""
        no_memory = stop_message("read_failed", os.strerror(errno.ENOMEM).encode())
        too_large = stop_message("write_failed", os.strerror(errno.EFBIG).encode())
        one_cycle = cycle(b"42", b"ADMIN") + last_prompt()
        before_link = len(BANNER + ID_PROMPT + LEVEL_PROMPT)
        return [
            ("an identifier that never ends", {resource.RLIMIT_AS: 256 * MiB}, True, b"",
             BANNER + ID_PROMPT, no_memory),
            ("a label that never ends", {resource.RLIMIT_AS: 256 * MiB}, True, b"42\n",
             BANNER + ID_PROMPT + LEVEL_PROMPT, no_memory),
            ("the file-size limit inside the banner", {resource.RLIMIT_FSIZE: 2048}, False,
             b"42\nADMIN\n", one_cycle[:2048], too_large),
            ("the file-size limit inside the link", {resource.RLIMIT_FSIZE: before_link + 20},
             False, b"42\nADMIN\n", one_cycle[:before_link + 20], too_large),
            ("the file-size limit before the last line end of the countdown",
             {resource.RLIMIT_FSIZE: len(cycle(b"42", b"ADMIN")) - 1}, False, b"42\nADMIN\n",
             cycle(b"42", b"ADMIN")[:-1], too_large),
        ]

    def test_each_limit_ends_the_program_with_one_line(self):
        for what, limits, endless_input, answers, output, diagnostic in self.cases():
            if resource.RLIMIT_AS in limits and (os.environ.get("TORVIKAN_SANITIZED") == "1"
                                                 or sys.platform == "darwin"):
                # The sanitizers reserve more address space than the limit,
                # and macOS does not enforce it.
                continue
            with self.subTest(what), tempfile.TemporaryFile() as written:
                if resource.RLIMIT_AS in limits and LAUNCHER:
                    self.skipTest("an emulator needs more address space than the limit to start")
                if endless_input:
                    with endless(answers) as source:
                        done = run(source.stdout, stdout=written, preexec_fn=limited(limits))
                        source.kill()
                else:
                    done = run(answers, stdout=written, preexec_fn=limited(limits))
                written.seek(0)
                self.assertEqual(written.read(), output)
                self.assertEqual(done.stderr, diagnostic)
                self.assertEqual(done.status, FAILURE)

    def test_past_the_cpu_time_limit(self):
        # The kernel sends SIGXCPU when the process passes its soft limit;
        # sent here at a prompt, it does not take a second of burnt CPU. A
        # parent may have blocked the signals the program meets, and the
        # mask is inherited: blocked, SIGXCPU would wait for the hard limit's
        # SIGKILL (here the program would end at the input's end instead).
        # Stopped at a prompt, the message starts a line of its own as a
        # failed read's does: the prompt's line is ended on the terminal, and
        # in a file or pipe only when the message follows the prompt there.
        masks = {"as the system starts it": set(),
                 "with the signals it meets blocked": {signal.SIGXCPU, signal.SIGPIPE, signal.SIGXFSZ}}
        prompt = BANNER + ID_PROMPT
        message = stop_message("cpu_limit")
        cases = [
            # standard output, standard error, what each then holds (None: the same place)
            (FILE, SAME, prompt + b"\n" + message, None),
            (PIPE, SAME, prompt + b"\n" + message, None),
            (PIPE, PIPE, prompt, message),
            (TERMINAL, PIPE, prompt + b"\n", message),
            (TERMINAL, SAME, prompt + b"\n" + message, None),
        ]
        for stdout, stderr, on_stdout, on_stderr in cases:
            for inherited, blocked in masks.items():
                with self.subTest(stdout=stdout, stderr=stderr, mask=inherited):
                    output = Place(stdout)
                    self.addCleanup(output.close)
                    error = output if stderr == SAME else Place(stderr)
                    self.addCleanup(error.close)
                    process = subprocess.Popen(
                        COMMAND, stdin=subprocess.PIPE, stdout=output.fd, stderr=error.fd,
                        preexec_fn=lambda blocked=blocked: signal.pthread_sigmask(signal.SIG_BLOCK, blocked))
                    self.addCleanup(process.stdin.close)
                    output.given()
                    error.given()
                    output.wait_for(prompt)
                    wait_until_blocked(process.pid)
                    process.send_signal(signal.SIGXCPU)
                    self.assertEqual(process.wait(timeout=5), FAILURE)
                    if on_stderr is None:
                        self.assertEqual(output.held(), on_stdout)
                    else:
                        self.assertEqual((output.held(), error.held()), (on_stdout, on_stderr))

    @unittest.skipUnless(SHIM, "TORVIKAN_INTERRUPTING_SHIM names no shim to preload")
    @unittest.skipIf(sys.platform == "darwin",
                     "macOS binds the program's writev to its library: a preloaded one is not called")
    def test_past_the_cpu_time_limit_at_any_write(self):
        # The limit may strike the moment any write returns, with the line
        # of a prompt just opened, or once the stop's own message is out.
        # Either way exactly one line says why the program stopped, and it
        # starts a line of its own (output and message in one file, 2>&1).
        message = stop_message("cpu_limit")
        is_a_directory = stop_message("read_failed", os.strerror(errno.EISDIR).encode())
        opened = BANNER + ID_PROMPT + LEVEL_PROMPT
        cases = [
            # what, answers (None: a folder), writes before the signal, what the file holds
            ("after the banner and the first prompt", b"", 1, BANNER + ID_PROMPT + b"\n" + message),
            ("after the second prompt", b"42\n", 2, opened + b"\n" + message),
            ("after the link", b"42\nADMIN\n", 3, opened + link(b"42", b"ADMIN") + b"\n" + message),
            ("after the first step", b"42\nADMIN\n", 5,
             opened + link(b"42", b"ADMIN") + b"\n" + CREATE + STEPS[0] + message),
            ("after the message of a failed read", None, 2, BANNER + ID_PROMPT + b"\n" + is_a_directory),
        ]
        for what, answers, writes, held in cases:
            with self.subTest(what), tempfile.TemporaryFile() as written:
                env = {**os.environ, **preloaded(), "TORVIKAN_SIGXCPU_AFTER_WRITE": str(writes)}
                if answers is None:
                    folder = os.open(tempfile.gettempdir(), os.O_RDONLY)
                    self.addCleanup(os.close, folder)
                    done = run(folder, stdout=written, stderr=subprocess.STDOUT, env=env)
                else:
                    done = run(answers, stdout=written, stderr=subprocess.STDOUT, env=env)
                written.seek(0)
                self.assertEqual(written.read(), held)
                self.assertEqual(done.status, FAILURE)

    def test_short_of_memory_from_the_start(self):
        # However little address space the process gets, it ends with status
        # 1 and at most one line of its own, or fails to start at all (the
        # loader says so, or exec fails): never an abort. What runs out first
        # changes within a few hundred KiB of the least that starts it, so
        # that stretch is swept finely, the rest up to 12 MiB coarsely.
        if os.environ.get("TORVIKAN_SANITIZED") == "1" or sys.platform == "darwin" or LAUNCHER:
            self.skipTest("the sanitizers and emulators reserve more address space than these limits, "
                          "and macOS does not enforce them")
        ours = (b"", stop_message("out_of_memory"),
                stop_message("read_failed", os.strerror(errno.ENOMEM).encode()))

        def started(kib: int) -> bool:
            try:
                done = run(b"", preexec_fn=limited({resource.RLIMIT_AS: kib * 1024}))
            except OSError:
                return False  # exec itself failed
            if done.status == 127 and done.stdout == b"":
                return False  # the loader could not load the program
            with self.subTest(kib=kib):
                self.assertEqual(done.status, FAILURE, done.stderr)
                self.assertIn(done.stderr, ours)
            return True

        coarse = [kib for kib in range(3 * 1024, 12 * 1024, 256) if started(kib)]
        self.assertTrue(coarse, "the program never started, even with 12 MiB")
        for kib in range(coarse[0] - 256, coarse[0] + 512, 8):
            started(kib)


# Where standard output or standard error goes, for Place.
FILE = "a file"
PIPE = "a pipe"
TERMINAL = "a terminal"
SAME = "the same"  # standard error only: 2>&1


class Place:
    """A file, a pipe or a pseudo-terminal for a standard stream of the
    program, and what it holds; a terminal shows each LF as CR LF."""

    def __init__(self, kind: str):
        self.kind = kind
        self.seen = bytearray()
        if kind == FILE:
            self.file = tempfile.TemporaryFile()
            self.fd, self.read_end = self.file.fileno(), None
        else:
            self.file = None
            self.read_end, self.fd = os.openpty() if kind == TERMINAL else os.pipe()

    def shown(self, written: bytes) -> bytes:
        return written.replace(b"\n", b"\r\n") if self.kind == TERMINAL else written

    def given(self):
        """Closes this side of a pipe or terminal, once the program has it."""
        if self.file is None and self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def wait_for(self, written: bytes, timeout: float = 5):
        """Waits until the place holds `written`."""
        if self.file is None:
            read_until(self.read_end, self.shown(written), self.seen, timeout)
            return
        deadline = time.monotonic() + timeout
        while os.pread(self.file.fileno(), len(written) + 1, 0) != written:
            if time.monotonic() > deadline:
                raise AssertionError(f"{written!r} was not written within {timeout} s")
            time.sleep(0.01)

    def held(self) -> bytes:
        """What the place holds once the program has ended, as written."""
        if self.file is not None:
            self.file.seek(0)
            return self.file.read()
        while chunk := read_chunk(self.read_end, 5):  # a terminal's end reads as b""
            self.seen += chunk
        return bytes(self.seen).replace(b"\r\n", b"\n") if self.kind == TERMINAL else bytes(self.seen)

    def close(self):
        self.given()
        if self.file is not None:
            self.file.close()
        elif self.read_end is not None:
            os.close(self.read_end)
            self.read_end = None


def wait_until_blocked(pid: int, timeout: float = 5):
    """Waits until the process sleeps: past its prompt, in the read. Where
    /proc does not tell, a pause stands in for it."""
    stat = Path(f"/proc/{pid}/stat")
    if not stat.exists():
        time.sleep(0.3)
        return
    deadline = time.monotonic() + timeout
    while stat.read_text().rsplit(")", 1)[1].split()[0] != "S":
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} did not block within {timeout} s")
        time.sleep(0.005)


class OddLines(unittest.TestCase):
    def test_a_line_of_only_crs_is_empty_answers(self):
        done = run(b"\r\r\r\r\r")
        self.assertEqual(done.stdout,
                         cycle_naming_no_level(b"") + cycle_naming_no_level(b"")
                         + BANNER + ID_PROMPT + LEVEL_PROMPT)
        self.assertEqual(done.status, FAILURE)

    def test_escape_sequences_and_invalid_utf8_as_labels_are_no_level(self):
        done = run(b"42\n\x1b[2JADMIN\n42\nADMIN\xff\n")
        self.assertEqual(done.stdout, cycle_naming_no_level(b"\x1b[2JADMIN")
                         + cycle_naming_no_level(b"ADMIN\xff") + last_prompt())


class SlowReader(unittest.TestCase):
    def test_a_reader_that_takes_its_time_gets_every_byte(self):
        identifier = b"9" * (2 * MiB)  # far more than a pipe holds
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        process.stdin.write(identifier + b"\nKICK-BAN\n")
        process.stdin.close()
        received = bytearray()
        while chunk := process.stdout.read1(16384):
            received += chunk
            time.sleep(0.001)
        self.assertEqual(process.wait(timeout=10), FAILURE)
        process.stdout.close()
        self.assertEqual(as_written_on_linux(bytes(received)),
                         cycle(identifier, b"KICK-BAN") + last_prompt())


class NonBlockingDescriptors(unittest.TestCase):
    """Descriptors left in non-blocking mode by whoever opened them."""

    def test_input_that_is_not_there_yet_is_waited_for(self):
        reader, writer = os.pipe()
        os.set_blocking(reader, False)
        process = subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE)
        os.close(reader)
        time.sleep(0.3)  # the program is at its first read by now
        os.write(writer, b"42\nADMIN\n")
        os.close(writer)
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=10), FAILURE)
        self.assertEqual(output, cycle(b"42", b"ADMIN") + last_prompt())

    def test_output_to_a_full_pipe_is_waited_for(self):
        identifier = b"9" * (2 * MiB)
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=writer)
        os.close(writer)
        process.stdin.write(identifier + b"\nNORMAL\n")
        process.stdin.close()
        time.sleep(0.3)  # let the pipe fill
        received = bytearray()
        while chunk := os.read(reader, 65536):
            received += chunk
        os.close(reader)
        self.assertEqual(process.wait(timeout=10), FAILURE)
        self.assertEqual(bytes(received), cycle(identifier, b"NORMAL") + last_prompt())


class Signals(unittest.TestCase):
    def start(self, answers: bytes):
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stdin.close)
        self.addCleanup(process.kill)
        process.stdin.write(answers)
        process.stdin.flush()
        return process

    def assert_killed_by(self, process, number: int):
        status = process.wait(timeout=2)
        self.assertEqual(status, -number)

    def test_sigterm_and_sighup_at_a_prompt(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            process = self.start(b"")
            seen = bytearray()
            read_until(process.stdout.fileno(), ID_PROMPT, seen, 5)
            process.send_signal(number)
            self.assert_killed_by(process, number)
            self.assertEqual(bytes(seen) + process.stdout.read(), BANNER + ID_PROMPT)

    def test_sigterm_during_the_countdown_leaves_whole_lines(self):
        process = self.start(b"42\nADMIN\n")
        seen = bytearray()
        read_until(process.stdout.fileno(), b"\n" + STEPS[0], seen, 5)
        process.send_signal(signal.SIGTERM)
        self.assert_killed_by(process, signal.SIGTERM)
        seen += process.stdout.read()
        whole = cycle(b"42", b"ADMIN")  # of which only what comes up to the first step
        self.assertEqual(bytes(seen), whole[:len(whole) - len(b"".join(STEPS[1:]))])


if __name__ == "__main__":
    unittest.main()
