"""The program on a pseudo-terminal, as a person at a shell uses it."""

import os
import signal
import time
import unittest

from harness import (BANNER, COUNTDOWN_SECONDS, CREATE, FAILURE, ID_PROMPT, LEVEL_PROMPT, STEPS,
                     Terminal, link)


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
        created = self.terminal.expect(on_terminal(CREATE))
        for number, step in enumerate(STEPS, start=1):
            arrived = self.terminal.expect(on_terminal(b"\n" + step))
            self.assertGreaterEqual(arrived - answered, number - 0.02, f"step {number}")
            self.assertLess(arrived - created, number + 0.5, f"step {number}")
        self.terminal.expect(on_terminal(STEPS[-1] + BANNER), timeout=0.5)  # the next banner at once

    def test_ctrl_c_at_a_prompt_interrupts(self):
        self.start_cycle()
        self.terminal.type(b"\x03")
        self.assert_interrupted(self.terminal.wait(timeout=1))

    def test_ctrl_c_during_the_countdown_interrupts(self):
        self.start_cycle()
        self.terminal.type(b"42\rNORMAL\r")
        self.terminal.expect(on_terminal(CREATE))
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
        self.start_cycle()
        self.terminal.type(b"42\x04")
        self.terminal.expect(b"42")
        self.terminal.type(b"\x04")
        self.terminal.expect(LEVEL_PROMPT)
        self.assert_ended_with_failure()
        self.assertTrue(self.terminal.seen.endswith(LEVEL_PROMPT + b"\r\n"), self.terminal.seen[-40:])

    def test_a_level_ended_by_ctrl_d_finishes_its_cycle_and_then_the_program(self):
        self.start_cycle()
        self.terminal.type(b"42\r")
        self.terminal.expect(LEVEL_PROMPT)
        self.terminal.type(b"NORMAL\x04")
        self.terminal.expect(b"NORMAL")
        self.terminal.type(b"\x04")
        self.terminal.expect(on_terminal(link(b"42", b"NORMAL") + b"\n" + CREATE))
        self.terminal.expect(on_terminal(STEPS[-1] + BANNER + ID_PROMPT),
                             timeout=COUNTDOWN_SECONDS + 2)
        self.assert_ended_with_failure()
        self.assertTrue(self.terminal.seen.endswith(ID_PROMPT + b"\r\n"), self.terminal.seen[-40:])


if __name__ == "__main__":
    unittest.main()
