"""One full cycle under valgrind's memcheck: no errors, no leaks."""

import os
import shutil
import subprocess
import unittest

from harness import BINARY, FAILURE, LAUNCHER, cycle, last_prompt

MEMCHECK_FOUND_ERRORS = 99
VALGRIND = shutil.which("valgrind")
# CI sets this, so that a runner without valgrind fails instead of skipping.
# Elsewhere there may be none: valgrind supports only some processors and
# systems (none on macOS on Apple silicon).
REQUIRED = os.environ.get("TORVIKAN_REQUIRE_VALGRIND") == "1"


@unittest.skipIf(LAUNCHER, "valgrind runs programs for this machine alone, not an emulator's")
@unittest.skipUnless(VALGRIND or REQUIRED,
                     "no valgrind on PATH (TORVIKAN_REQUIRE_VALGRIND=1 makes that a failure)")
class Memcheck(unittest.TestCase):
    def test_one_cycle_with_a_link_has_no_errors_and_frees_everything(self):
        self.assertIsNotNone(VALGRIND, "TORVIKAN_REQUIRE_VALGRIND is set and valgrind is not on PATH")
        done = subprocess.run(
            [VALGRIND, "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=all",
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
