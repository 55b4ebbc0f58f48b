"""The program through pipes: exact bytes, exit status, timing and failures."""

import errno
import os
import shlex
import subprocess
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import (BANNER, COMMAND, COUNTDOWN_SECONDS, CREATE, FAILURE, ID_PROMPT, LEVEL_PROMPT,
                     STARTUP_SECONDS, STEPS, as_written_on_linux, check_countdown_timing, cycle,
                     cycle_naming_no_level, last_prompt, link, on_platform, posix_only, quiet_for,
                     read_until, reason, run, stop_message)



class Dialogue(unittest.TestCase):
    def test_one_cycle_writes_the_exact_bytes_and_fails_at_end_of_input(self):
        done = run(b"42\nKICK-BAN\n")
        self.assertEqual(done.stdout, cycle(b"42", b"KICK-BAN") + last_prompt())
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.status, FAILURE)
        self.assertGreaterEqual(done.seconds, COUNTDOWN_SECONDS)

    def test_three_cycles_with_every_line_terminator(self):
        # LF, CR LF and lone CR mixed; the last answer has no terminator.
        done = run(b"1\r\nADMIN\r2\nNORMAL\r\n3\rKICK-BAN")
        self.assertEqual(done.stdout,
                         cycle(b"1", b"ADMIN") + cycle(b"2", b"NORMAL")
                         + cycle(b"3", b"KICK-BAN") + last_prompt())
        self.assertEqual(done.status, FAILURE)
        self.assertGreaterEqual(done.seconds, 3 * COUNTDOWN_SECONDS)

    def test_labels_that_name_no_level_give_no_link_but_the_countdown(self):
        done = run(b"42\nadmin\n\n\n")
        self.assertEqual(done.stdout, cycle_naming_no_level(b"admin") + cycle_naming_no_level(b"")
                         + last_prompt())
        self.assertEqual(done.status, FAILURE)

    def test_identifier_goes_into_the_link_byte_for_byte(self):
        identifier = b" a&b=c #d \t\x00\xff\xc3(\x1b[31m\xe2\x80\x94 "
        done = run(identifier + b"\nNORMAL\n")
        self.assertEqual(done.stdout, cycle(identifier, b"NORMAL") + last_prompt())

    def test_arguments_and_environment_change_nothing(self):
        done = run(b"42\nADMIN\n", args=["--help", "-v", "NORMAL"],
                   env={"LANG": "C", "LC_ALL": "POSIX", "TERM": "dumb", "COLUMNS": "3"})
        self.assertEqual(done.stdout, cycle(b"42", b"ADMIN") + last_prompt())
        self.assertEqual(done.status, FAILURE)


class EndOfInput(unittest.TestCase):
    def test_at_the_id_prompt_nothing_more_is_written(self):
        for stdin in (b"", subprocess.DEVNULL):
            done = run(stdin)
            self.assertEqual(done.stdout, BANNER + ID_PROMPT)
            self.assertEqual(done.stderr, b"")
            self.assertEqual(done.status, FAILURE)
            self.assertLess(done.seconds, 2 + STARTUP_SECONDS)

    def test_at_the_level_prompt_there_is_no_link_and_no_countdown(self):
        done = run(b"42\n")
        self.assertEqual(done.stdout, BANNER + ID_PROMPT + LEVEL_PROMPT)
        self.assertEqual(done.status, FAILURE)
        self.assertLess(done.seconds, 2 + STARTUP_SECONDS)

    def test_between_a_cr_and_its_lf(self):
        done = run(b"42\r")
        self.assertEqual(done.stdout, BANNER + ID_PROMPT + LEVEL_PROMPT)
        self.assertEqual(done.status, FAILURE)


def check_answers_side_by_side(test: unittest.TestCase, cases: list):
    """Each case's input gives its output, quietly and with the failure
    status. Side by side: most of the cases wait out a countdown."""
    with ThreadPoolExecutor(len(cases)) as pool:
        runs = list(pool.map(lambda case: run(case[1]), cases))
    for (what, _, output), done in zip(cases, runs):
        with test.subTest(what):
            test.assertEqual(done.stdout, output)
            test.assertEqual(done.stderr, b"")
            test.assertEqual(done.status, FAILURE)


# U+FEFF in UTF-8, as an editor may write it at the start of a file.
MARK = b"\xef\xbb\xbf"


class ByteOrderMark(unittest.TestCase):
    """A mark that starts the input is dropped; anywhere else it is text."""

    def cases(self) -> list:
        """What, input, output. Made as the test runs, so that a label that
        names no level fails the test rather than this module's loading."""
        return [
            ("before the first identifier", MARK + b"42\r\nKICK-BAN\r\n",
             cycle(b"42", b"KICK-BAN") + last_prompt()),
            ("before an empty first line", MARK + b"\nNORMAL\n",
             cycle(b"", b"NORMAL") + last_prompt()),
            ("alone", MARK, BANNER + ID_PROMPT),
            ("twice, the second is the answer's", MARK + MARK + b"42\nADMIN\n",
             cycle(MARK + b"42", b"ADMIN") + last_prompt()),
            ("before the second answer", b"42\n" + MARK + b"ADMIN\n",
             cycle_naming_no_level(MARK + b"ADMIN") + last_prompt()),
            ("after an empty first line", b"\n" + MARK + b"ADMIN\n",
             cycle_naming_no_level(MARK + b"ADMIN") + last_prompt()),
            ("inside the identifier", b"4" + MARK + b"2\nADMIN\n",
             cycle(b"4" + MARK + b"2", b"ADMIN") + last_prompt()),
            ("its first byte alone, then the end", MARK[:1], BANNER + ID_PROMPT + LEVEL_PROMPT),
            ("its first two bytes, then a line end", MARK[:2] + b"\nADMIN\n",
             cycle(MARK[:2], b"ADMIN") + last_prompt()),
        ]

    def test_only_a_mark_at_the_very_start_is_dropped(self):
        check_answers_side_by_side(self, self.cases())


# U+FEFF in UTF-16, as Windows PowerShell 5.1's `>` and Notepad's "Unicode"
# write it at the start of a file: little-endian; and big-endian.
LE_MARK = b"\xff\xfe"
BE_MARK = b"\xfe\xff"


def utf16le(text: str) -> bytes:
    """The text in UTF-16 little-endian, lone surrogates and all."""
    return text.encode("utf-16-le", "surrogatepass")


class Utf16(unittest.TestCase):
    """A UTF-16 mark that starts the input makes the rest UTF-16: the answers
    are its text in UTF-8. Anywhere else a mark is bytes."""

    ROBOT = "b\u00f8t\U0001f916"
    REPLACEMENT = "\ufffd".encode()

    def cases(self) -> list:
        """What, input, output."""
        return [
            ("little-endian with CR LF, as PowerShell writes it",
             LE_MARK + utf16le("42\r\nKICK-BAN\r\n"),
             cycle(b"42", b"KICK-BAN") + last_prompt()),
            ("big-endian with LF and a lone CR",
             BE_MARK + "42\nADMIN\r1\rNORMAL".encode("utf-16-be"),
             cycle(b"42", b"ADMIN") + cycle(b"1", b"NORMAL") + last_prompt()),
            ("beyond ASCII", LE_MARK + utf16le(self.ROBOT + "\nNORMAL\n"),
             cycle(self.ROBOT.encode(), b"NORMAL") + last_prompt()),
            ("a lone surrogate, then an odd last byte", LE_MARK + utf16le("4\ud83e2\nADMIN\n") + b"7",
             cycle(b"4" + self.REPLACEMENT + b"2", b"ADMIN") + BANNER + ID_PROMPT + LEVEL_PROMPT),
            ("the mark alone", LE_MARK, BANNER + ID_PROMPT),
            ("a second mark is the answer's", LE_MARK + utf16le("\ufeff42\nADMIN\n"),
             cycle(MARK + b"42", b"ADMIN") + last_prompt()),
            ("a mark before the second answer", b"42\n" + LE_MARK + b"ADMIN\n",
             cycle_naming_no_level(LE_MARK + b"ADMIN") + last_prompt()),
            ("a mark after a UTF-8 mark", MARK + BE_MARK + b"42\nADMIN\n",
             cycle(BE_MARK + b"42", b"ADMIN") + last_prompt()),
        ]

    def test_the_answers_are_the_text(self):
        check_answers_side_by_side(self, self.cases())

    def test_a_file_saved_as_utf16(self):
        with tempfile.TemporaryFile() as answers:
            answers.write(LE_MARK + utf16le("42\r\nNORMAL\r\n"))
            answers.seek(0)
            done = run(answers)
        self.assertEqual(done.stdout, cycle(b"42", b"NORMAL") + last_prompt())
        self.assertEqual(done.stderr, b"")
        self.assertEqual(done.status, FAILURE)


class LiveInput(unittest.TestCase):
    """Input written while the program runs, through a pipe kept open."""

    def setUp(self):
        self.process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.seen = bytearray()

    def tearDown(self):
        self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()

    def send(self, data: bytes):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def expect(self, wanted: bytes, timeout: float = 5) -> float:
        return read_until(self.process.stdout.fileno(), on_platform(wanted), self.seen, timeout)

    def test_prompt_comes_before_input_and_a_lone_cr_ends_the_answer(self):
        self.expect(BANNER + ID_PROMPT, timeout=5 + STARTUP_SECONDS)
        self.assertTrue(quiet_for(self.process.stdout.fileno(), 0.3))
        self.send(b"42\r")  # the LF that may follow is not sent yet
        self.expect(LEVEL_PROMPT, timeout=1)
        self.send(b"\nADMIN\n")  # an LF right after a CR is part of its terminator
        self.expect(link(b"42", b"ADMIN") + b"\n")

    def test_a_byte_order_mark_split_between_writes_is_dropped(self):
        self.expect(BANNER + ID_PROMPT, timeout=5 + STARTUP_SECONDS)
        self.send(MARK[:1])
        self.assertTrue(quiet_for(self.process.stdout.fileno(), 0.3))
        self.send(MARK[1:] + b"42\n")
        self.expect(LEVEL_PROMPT, timeout=1)
        self.send(b"ADMIN\n")
        self.expect(link(b"42", b"ADMIN") + b"\n")

    def test_utf16_split_between_writes_and_a_lone_cr_ends_the_answer(self):
        self.expect(BANNER + ID_PROMPT, timeout=5 + STARTUP_SECONDS)
        answer = LE_MARK + utf16le("42\r")
        self.send(answer[:1])  # half the mark
        self.assertTrue(quiet_for(self.process.stdout.fileno(), 0.3))
        self.send(answer[1:5])  # the mark's second half, "4", half of "2"
        self.assertTrue(quiet_for(self.process.stdout.fileno(), 0.3))
        self.send(answer[5:])  # the LF that may follow is not sent yet
        self.expect(LEVEL_PROMPT, timeout=1)
        self.send(utf16le("\nADMIN\n"))
        self.expect(link(b"42", b"ADMIN") + b"\n")

    def test_countdown_steps_one_second_apart_and_next_banner_at_once(self):
        self.expect(ID_PROMPT, timeout=5 + STARTUP_SECONDS)
        answered = time.monotonic()  # output may be read late, but the answer is not read early
        self.send(b"42\nNORMAL\n")
        created = self.expect(link(b"42", b"NORMAL") + b"\n" + CREATE)
        steps = [self.expect(b"\n" + step) for step in STEPS]
        banner = self.expect(STEPS[-1] + BANNER + ID_PROMPT, timeout=1)
        check_countdown_timing(self, answered, created, steps)
        self.assertLess(banner - steps[-1], 0.3)
        self.process.stdin.close()
        self.assertEqual(self.process.wait(timeout=2), FAILURE)


class FailedWrites(unittest.TestCase):
    def assert_failed_write(self, done, why: bytes):
        self.assertEqual(done.status, FAILURE)
        self.assertEqual(done.stderr, stop_message("write_failed", why))
        self.assertLess(done.seconds, 2 + STARTUP_SECONDS)

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full on this system")
    def test_full_device(self):
        with open("/dev/full", "wb") as full:
            done = run(b"42\nADMIN\n", stdout=full, stderr=subprocess.PIPE)
        self.assert_failed_write(done, reason(errno.ENOSPC, b"Disk full"))

    def test_closed_standard_output(self):
        started = time.monotonic()
        done = subprocess.run(f"exec {shlex.join(COMMAND)} >&-", shell=True, input=b"42\nADMIN\n",
                              stderr=subprocess.PIPE, timeout=10 + STARTUP_SECONDS)
        self.assertEqual(done.returncode, FAILURE)
        self.assertEqual(as_written_on_linux(done.stderr),
                         stop_message("write_failed", reason(errno.EBADF, b"Invalid handle")))
        self.assertLess(time.monotonic() - started, 2 + STARTUP_SECONDS)

    # A reader that has gone (`torvikan | head -n 1`) took what it wanted:
    # status 1, and no message.
    def test_reader_gone_before_the_first_write(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            done = run(b"42\nADMIN\n", stdout=writer, stderr=subprocess.PIPE)
        finally:
            os.close(writer)
        self.assertEqual((done.status, done.stderr), (FAILURE, b""))
        self.assertLess(done.seconds, 2 + STARTUP_SECONDS)

    def test_reader_gone_during_the_countdown(self):
        reader, writer = os.pipe()
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=writer,
                                   stderr=subprocess.PIPE)
        os.close(writer)
        process.stdin.write(b"42\nADMIN\n")
        process.stdin.flush()
        read_until(reader, on_platform(CREATE), bytearray(), 5 + STARTUP_SECONDS)
        os.close(reader)
        gone = time.monotonic()
        status = process.wait(timeout=5)  # "1" is due a second later and fails
        self.assertLess(time.monotonic() - gone, 2)
        self.assertEqual((status, process.stderr.read()), (FAILURE, b""))
        process.stdin.close()
        process.stderr.close()


class FailedReads(unittest.TestCase):
    # Windows too can hand a program a directory as its input, and a read of
    # it fails there as an invalid function.
    def test_directory_as_input(self):
        fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            done = run(fd)
        finally:
            os.close(fd)
        self.assertEqual(done.stdout, BANNER + ID_PROMPT)
        self.assertEqual(done.stderr, stop_message("read_failed", reason(errno.EISDIR, b"Invalid function")))
        self.assertEqual(done.status, FAILURE)

    # `2>&1`: the prompt's line is not ended in the pipe, but the message
    # into it starts a line of its own. (Windows knows the same pipe by its
    # handle, or by the file identifier that wine gives it.)
    def test_a_message_into_the_pipe_of_the_prompt_starts_a_line(self):
        fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            done = run(fd, stderr=subprocess.STDOUT)
        finally:
            os.close(fd)
        self.assertEqual(done.stdout, BANNER + ID_PROMPT + b"\n"
                         + stop_message("read_failed", reason(errno.EISDIR, b"Invalid function")))
        self.assertEqual(done.status, FAILURE)

    # Windows has its own closed input (no standard handle at all), but wine
    # cannot make it: it takes the free descriptor 0 for a socket of its own.
    @posix_only("wine reuses a closed descriptor 0")
    def test_closed_standard_input(self):
        done = subprocess.run(f"exec {shlex.join(COMMAND)} <&-", shell=True, capture_output=True, timeout=10)
        self.assertEqual(done.stdout, BANNER + ID_PROMPT)
        self.assertEqual(done.stderr, stop_message("read_failed", os.strerror(errno.EBADF).encode()))
        self.assertEqual(done.returncode, FAILURE)


if __name__ == "__main__":
    unittest.main()
