"""One full cycle under valgrind's memcheck: no errors, no leaks."""

import shutil
import subprocess
import sys
import unittest

from harness import BINARY, FAILURE, LAUNCHER, cycle, last_prompt

MEMCHECK_FOUND_ERRORS = 99


# Required on Linux; elsewhere (macOS on Apple silicon) there may be none.
@unittest.skipUnless(shutil.which("valgrind") or sys.platform.startswith("linux"),
                     "no valgrind on this system")
@unittest.skipIf(LAUNCHER, "valgrind runs programs for this machine alone, not an emulator's")
class Memcheck(unittest.TestCase):
    def test_one_cycle_with_a_link_has_no_errors_and_frees_everything(self):
        valgrind = shutil.which("valgrind")
        self.assertIsNotNone(valgrind, "valgrind is needed for this test")
        done = subprocess.run(
            [valgrind, "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=all",
             "--errors-for-leak-kinds=all", "--track-fds=yes", BINARY],
            input=b"42\r\nKICK-BAN\r\n", capture_output=True, timeout=60)
        log = done.stderr.decode(errors="replace")
        self.assertNotEqual(done.returncode, MEMCHECK_FOUND_ERRORS, log)
        self.assertEqual(done.returncode, FAILURE, log)
        self.assertIn("All heap blocks were freed", log)
        self.assertIn("ERROR SUMMARY: 0 errors", log)
        self.assertEqual(done.stdout, cycle(b"42", b"KICK-BAN") + last_prompt())


if __name__ == "__main__":
    unittest.main()
