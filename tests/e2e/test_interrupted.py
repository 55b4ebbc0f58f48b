"""The program with a signal handler that does not restart interrupted
calls, as a debugger, a profiler or a preloaded library may install one.
Signals interrupt its blocking reads, writes and pauses on purpose; nothing
may be lost, doubled or hurried."""

import os
import signal
import subprocess
import threading
import time
import unittest

# The shim installs a SIGUSR1 handler without SA_RESTART when it is loaded.
# Without it, SIGUSR1 would simply end the program.
from harness import (COMMAND, COUNTDOWN_SECONDS, CREATE, FAILURE, ID_PROMPT, LEVEL_PROMPT, SHIM,
                     STEPS, check_countdown_timing, cycle, last_prompt, link, preloaded, read_chunk,
                     read_until)

MiB = 1 << 20


@unittest.skipUnless(SHIM, "TORVIKAN_INTERRUPTING_SHIM names no shim to preload")
class InterruptedCalls(unittest.TestCase):
    def setUp(self):
        self.process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env={**os.environ, **preloaded()})
        self.addCleanup(self.process.stdout.close)
        self.addCleanup(self.process.stdin.close)
        self.addCleanup(self.process.wait)
        self.addCleanup(self.process.kill)
        self.out = self.process.stdout.fileno()
        self.seen = bytearray()

    def interrupt(self, times: int = 10):
        for _ in range(times):
            self.process.send_signal(signal.SIGUSR1)
            time.sleep(0.01)

    def send(self, data: bytes):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def finish(self) -> bytes:
        """Ends the input and returns everything the program wrote."""
        self.process.stdin.close()
        while chunk := read_chunk(self.out, 5):
            self.seen += chunk
        self.assertEqual(self.process.wait(timeout=5), FAILURE)
        return bytes(self.seen)

    def test_reads_waiting_for_input(self):
        read_until(self.out, ID_PROMPT, self.seen, 5)
        self.interrupt()
        self.send(b"4")
        self.interrupt()
        self.send(b"2\n")
        read_until(self.out, LEVEL_PROMPT, self.seen, 5)
        self.interrupt()
        self.send(b"ADMIN\n")
        read_until(self.out, link(b"42", b"ADMIN"), self.seen, 5)
        self.assertEqual(self.finish(), cycle(b"42", b"ADMIN") + last_prompt())

    def test_the_countdown_keeps_its_pace(self):
        answered = time.monotonic()  # output may be read late, but the answer is not read early
        self.send(b"42\nNORMAL\n")
        created = read_until(self.out, CREATE, self.seen, 5)
        arrived = {}
        while len(arrived) < len(STEPS) and time.monotonic() - created < COUNTDOWN_SECONDS + 2:
            self.process.send_signal(signal.SIGUSR1)
            if chunk := read_chunk(self.out, 0.02):
                self.seen += chunk
                now = time.monotonic()
                for number, step in enumerate(STEPS, start=1):
                    if b"\n" + step in self.seen:
                        arrived.setdefault(number, now)
        for number in range(1, len(STEPS) + 1):
            self.assertIn(number, arrived, f"step {number} never came")
        check_countdown_timing(self, answered, created, [arrived[n] for n in sorted(arrived)])
        self.assertEqual(self.finish(), cycle(b"42", b"NORMAL") + last_prompt())

    def test_a_write_to_a_reader_that_takes_its_time(self):
        identifier = b"9" * (2 * MiB)  # a link far longer than a pipe holds
        read_until(self.out, ID_PROMPT, self.seen, 5)  # the handler is in place by now
        writer = threading.Thread(target=self.send, args=(identifier + b"\nKICK-BAN\n",))
        writer.start()
        self.interrupt(20)  # while the program reads the identifier
        writer.join()
        self.interrupt(20)  # while it writes the link into the full pipe
        self.assertEqual(self.finish(), cycle(identifier, b"KICK-BAN") + last_prompt())


if __name__ == "__main__":
    unittest.main()
