"""torvikan.exe started with standard handles that a console or a launcher
may give it: none at all, the console's output opened for writing alone (as
cmd's `> CON` and `2> CON` open it), and NUL. launcher.exe starts it with
the handles a test names, and logs each start it tries again, which the
test writes to its standard error: a failing test shows them.

Wine words ERROR_INVALID_HANDLE as "Invalid handle"; Windows says "The
handle is invalid".
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from harness import BANNER, FAILURE, ID_PROMPT, stop_message  # noqa: E402
from on_screen import BANNER_ROWS, ID  # noqa: E402
from wine_console import EXE, STARTUP_SECONDS, WineConsole, windows_path, wine_command  # noqa: E402

LAUNCHER = os.environ.get("TORVIKAN_LAUNCHER_EXE", "build/wine-console/launcher.exe")
INVALID_HANDLE = b"Invalid handle"


def show_retries(log: Path):
    if log.exists():
        sys.stderr.write(log.read_text(errors="replace"))


def launched(test: unittest.TestCase, stdin: str, stdout: str, stderr: str) -> str:
    """The command that starts torvikan.exe through the launcher with those
    handles, for the test: the launcher's retries go into a log of the
    test's own, which it shows at its end."""
    folder = Path(tempfile.mkdtemp(prefix="torvikan-wine-launcher-"))
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    test.addCleanup(show_retries, folder / "retries")
    return wine_command(str(Path(LAUNCHER).resolve()), windows_path(folder / "retries"),
                        stdin, stdout, stderr, windows_path(EXE))


def crlf(text: bytes) -> bytes:
    return text.replace(b"\n", b"\r\n")


class MissingHandles(unittest.TestCase):
    """The launcher's own handles, which stand in for those not missing, are
    a pipe for input and files for output, as a shell in the pane sets them
    up: wine's persistent server hangs on pipes from the test itself."""

    def run_launched(self, stdin: str, stdout: str, stderr: str) -> subprocess.CompletedProcess:
        folder = Path(tempfile.mkdtemp(prefix="torvikan-wine-handles-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        out, err = folder / "out", folder / "err"
        command = f"printf '42\\n' | {launched(self, stdin, stdout, stderr)} >{out} 2>{err}"
        console = WineConsole(command, self._testMethodName + stdin + stdout + stderr)
        self.addCleanup(console.close)
        # Only the files count here, not what the screen shows.
        deadline = time.monotonic() + STARTUP_SECONDS + 30
        while not console.ended() and time.monotonic() < deadline:
            time.sleep(0.05)
        status = int((console.folder / "status").read_text())
        return subprocess.CompletedProcess([], status, out.read_bytes(), err.read_bytes())

    def test_without_standard_input_the_first_read_fails(self):
        for missing in ("null", "invalid"):
            with self.subTest(missing):
                done = self.run_launched(missing, "inherit", "inherit")
                self.assertEqual(done.stdout, crlf(BANNER + ID_PROMPT))
                self.assertEqual(done.stderr, crlf(stop_message("read_failed", INVALID_HANDLE)))
                self.assertEqual(done.returncode, FAILURE)

    def test_without_standard_output_the_first_write_fails(self):
        for missing in ("null", "invalid"):
            with self.subTest(missing):
                done = self.run_launched("inherit", missing, "inherit")
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr, crlf(stop_message("write_failed", INVALID_HANDLE)))
                self.assertEqual(done.returncode, FAILURE)

    def test_without_any_standard_stream_it_still_ends_with_failure(self):
        for missing in ("null", "invalid"):
            with self.subTest(missing):
                done = self.run_launched(missing, missing, missing)
                self.assertEqual((done.stdout, done.stderr, done.returncode), (b"", b"", FAILURE))

    def test_nul_is_a_file_not_a_console(self):
        # A character device like the console, but one that takes no
        # console writes: written as a file, the dialogue runs its cycle.
        done = self.run_launched("inherit", "nul", "inherit")
        self.assertEqual((done.stdout, done.stderr, done.returncode), (b"", b"", FAILURE))


class ConsoleOpenedForWriting(unittest.TestCase):
    """On wine's console: a console handle without read access, on which
    GetConsoleMode fails, is still the console and gets UTF-16."""

    def start(self, stdin: str, stdout: str, stderr: str) -> WineConsole:
        command = launched(self, stdin, stdout, stderr)
        console = WineConsole(command, self._testMethodName + stdin + stdout + stderr)
        self.addCleanup(console.close)
        return console

    def test_output_to_con_shows_the_banner_and_its_characters(self):
        console = self.start("inherit", "conout", "inherit")
        self.assertEqual(console.wait_for_prompt(ID), BANNER_ROWS + [ID.rstrip()])

    def test_error_to_con_stands_on_a_line_of_its_own(self):
        # Standard input missing: the message follows the prompt the
        # dialogue stopped at, on a row of its own.
        console = self.start("null", "inherit", "conout")
        self.assertEqual(console.exit_status(timeout=STARTUP_SECONDS), FAILURE)
        self.assertEqual(console.rows()[-3:], [
            ID.rstrip(), stop_message("read_failed", INVALID_HANDLE).decode().rstrip(), f"[status {FAILURE}]"])


if __name__ == "__main__":
    unittest.main()
