"""The program against hostile input and output: huge and odd lines, slow
readers, and signals. Each case ends as it must or writes exactly the right
bytes."""

import errno
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import (BANNER, COMMAND, COUNTDOWN, FAILURE, HEAD, ID_PROMPT, LAUNCHER, LEVEL_PROMPT,
                     STEPS, as_written_on_linux, cycle, cycle_naming_no_level, last_prompt,
                     read_until, run, stop_message, tail)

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

    def test_short_of_memory_from_the_start(self):
        # However little address space the process gets, it ends with status
        # 1 and at most one line of its own, or fails to start at all (the
        # loader says so, or exec fails): never an abort, which would give
        # status -6 and perhaps a core file. What runs out first
        # changes within a few hundred KiB of the least that starts it, so
        # that stretch is swept finely, the rest up to 12 MiB coarsely.
        if os.environ.get("TORVIKAN_SANITIZED") == "1" or sys.platform == "darwin" or LAUNCHER:
            self.skipTest("the sanitizers and emulators reserve more address space than these limits, "
                          "and macOS does not enforce them")
        ours = (b"", stop_message("terminated"),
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
    """The signals that end a process keep their default actions: the
    program dies by the signal, and says nothing of its own."""

    def start(self, answers: bytes):
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=limited({}))
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stdin.close)
        self.addCleanup(process.kill)
        process.stdin.write(answers)
        process.stdin.flush()
        return process

    def assert_killed_by(self, process, number: int):
        status = process.wait(timeout=2)
        self.assertEqual(status, -number)
        said = process.stderr.read()
        if LAUNCHER:  # qemu-user names a signal that dumps core in words of its own
            said = re.sub(rb"(?m)^qemu: uncaught target signal .*\n", b"", said)
        self.assertEqual(said, b"")

    def test_ending_signals_at_a_prompt(self):
        # SIGXCPU is what the kernel sends past the soft CPU time limit.
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU):
            with self.subTest(signal.Signals(number).name):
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
