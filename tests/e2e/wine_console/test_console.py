"""torvikan.exe in wine's console, read off the screen as a person sees it.

Wine's console is not Windows' in a few ways, and each test says where:
it draws a character beyond the Basic Multilingual Plane as two replacement
characters, and a program ended by Ctrl-C exits with status 0 where Windows
gives 0xC000013A.
"""

import re
import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from harness import (BANNER, COUNTDOWN_SECONDS, CREATE, FAILURE, HEAD, ID_PROMPT,  # noqa: E402
                     LEVEL_PROMPT, link)
from on_screen import BANNER_ROWS, BELOW_CREATE_ROW, CREATE_ROW, ID, LEVEL, STEP_ROWS  # noqa: E402
from wine_console import (  # noqa: E402
    CODE_PAGES, CTRL_Z_REACHES_THE_CONSOLE, EXE, STARTUP_SECONDS, WineConsole, torvikan,
    windows_path, wine_command)

# Windows ends a process killed by Ctrl-C with STATUS_CONTROL_C_EXIT; wine's
# console ends it with status 0.
CTRL_C_STATUS_UNDER_WINE = 0
# From Ctrl-C to the end of the program, with room for a loaded machine.
AT_ONCE_SECONDS = 2.0


def program_stopped(rows: list[str]) -> bool:
    """Whether the program said why it stopped: "torvikan: ..." on a row."""
    return any("torvikan:" in row for row in rows)


def code_pages_on(rows: list[str]) -> list[str]:
    """What code_pages.exe printed, in order: "INPUT OUTPUT" each time."""
    return re.findall(r"code pages: (\d+ \d+)", "\n".join(rows))


def rows_after(rows: list[str], row: str) -> list[str]:
    """The rows below the last one equal to `row`."""
    last = max(i for i, r in enumerate(rows) if r == row)
    return rows[last + 1:]


class Console(unittest.TestCase):
    def start(self, command: str = None, name: str = "") -> WineConsole:
        console = WineConsole(command or torvikan(), self._testMethodName + name)
        self.addCleanup(console.close)
        return console

    def test_banner_and_prompts_as_the_fixture_has_them(self):
        console = self.start()
        rows = console.wait_for_prompt(ID)
        self.assertEqual(rows, BANNER_ROWS + [ID.rstrip()])
        console.type_line("42")
        rows = console.wait_for_prompt(LEVEL)
        self.assertEqual(rows, BANNER_ROWS + [ID + "42", LEVEL.rstrip()])

    def test_identifier_in_any_script_comes_back_exactly_in_the_link(self):
        # Only characters of the Basic Multilingual Plane: wine's console
        # draws one beyond it, such as an emoji, as two replacement
        # characters, even where it echoes what is typed.
        cases = {
            "accented Latin": "é42",
            "Greek": "Ωμέγα42",
            "Cyrillic": "Жёлтый42",
            "CJK": "中文42",
            "mixed": "Ab-ü-δ-я-字",
        }
        # Each in a console of its own, all started at once: wine is slow to start.
        consoles = {script: self.start(name=f"-{n}") for n, script in enumerate(cases)}
        for script, identifier in cases.items():
            with self.subTest(script, identifier=identifier):
                console = consoles[script]
                console.wait_for_prompt(ID)
                console.type_line(identifier)
                console.wait_for_prompt(LEVEL)
                console.type_line("ADMIN")
                rows = console.wait_for(lambda rows: any(r.startswith(HEAD.decode()) for r in rows), "link")
                written = next(r for r in rows if r.startswith(HEAD.decode()))
                self.assertEqual(written, link(identifier.encode(), b"ADMIN").decode())

    def test_emoji_typed_at_the_console_reaches_the_link_whole(self):
        # Wine's console cannot draw it, so the output goes to a file, where
        # it is the bytes as written; what is typed still comes from the
        # console, a surrogate pair that the program must keep together.
        output = Path(tempfile.mkdtemp(prefix="torvikan-wine-console-")) / "output"
        self.addCleanup(shutil.rmtree, output.parent, ignore_errors=True)
        console = self.start(f"{torvikan()} >{output}")

        def written_ends_with(text: bytes):
            return lambda rows: output.exists() and output.read_bytes().endswith(text)

        console.wait_for(written_ends_with(ID_PROMPT), "identifier prompt", STARTUP_SECONDS)
        console.type_line("😀42")
        console.wait_for(written_ends_with(LEVEL_PROMPT), "level prompt")
        console.type_line("ADMIN")
        console.wait_for(written_ends_with(CREATE.replace(b"\n", b"\r\n")), "Create")
        last_line = output.read_bytes().split(ID_PROMPT)[-1].split(b"\r\n")[0]
        self.assertEqual(last_line, LEVEL_PROMPT + link("😀42".encode(), b"ADMIN"))

    def test_countdown_steps_one_second_apart(self):
        console = self.start()
        console.wait_for_prompt(ID)
        console.type_line("42")
        console.wait_for_prompt(LEVEL)
        # The screen shows a row some time after the program wrote it, the
        # more so on a loaded machine, and by a different amount each time.
        # So each number is timed from the answer that starts the countdown,
        # which the program cannot have read earlier, for a lower bound, and
        # from the moment "Create" was seen, for an upper bound with room
        # for the lag; never one seen row against another.
        answered = time.monotonic()
        console.type_line("ADMIN")
        console.wait_for(lambda rows: CREATE_ROW in rows, "Create")
        created = time.monotonic()
        shown = {}
        while len(shown) < len(STEP_ROWS) and time.monotonic() < answered + COUNTDOWN_SECONDS + 7:
            below = rows_after(console.rows(), CREATE_ROW)
            for step in STEP_ROWS:
                if step in below and step not in shown:
                    shown[step] = time.monotonic()
            time.sleep(0.02)
        self.assertEqual(list(shown), STEP_ROWS, "the countdown in order")
        self.assertEqual(rows_after(console.rows(), CREATE_ROW)[:len(BELOW_CREATE_ROW)],
                         BELOW_CREATE_ROW)
        for number, at in enumerate(shown.values(), start=1):
            timing = f"step {number}: {at - answered:.3f} s after the answer, " \
                     f"{at - created:.3f} s after Create was seen"
            self.assertGreaterEqual(at - answered, number - 0.02, timing)
            self.assertLess(at - created, number + 0.5, timing)

    def assert_ends_at_once(self, console: WineConsole):
        pressed = time.monotonic()
        console.press_ctrl_c()
        status = console.exit_status(timeout=10)
        self.assertLess(time.monotonic() - pressed, AT_ONCE_SECONDS)
        self.assertEqual(status, CTRL_C_STATUS_UNDER_WINE)
        self.assertFalse(program_stopped(console.rows()), "a stop message on the screen")

    def test_ctrl_c_at_a_prompt_ends_the_program_at_once(self):
        console = self.start()
        console.wait_for_prompt(ID)
        self.assert_ends_at_once(console)

    def test_ctrl_c_during_the_countdown_ends_the_program_at_once(self):
        console = self.start()
        console.wait_for_prompt(ID)
        console.type_line("42")
        console.wait_for_prompt(LEVEL)
        console.type_line("NORMAL")
        console.wait_for(lambda rows: CREATE_ROW in rows, "Create")
        self.assert_ends_at_once(console)
        self.assertNotIn(STEP_ROWS[-1], rows_after(console.rows(), CREATE_ROW), "the countdown went on")

    def test_input_that_ends_stops_the_program_with_failure_and_a_line_end_on_the_console(self):
        # Input from a file. The shell's own "[status N]" starts a row: the
        # prompt's line was ended on the console, through standard error
        # when that is the console too, else through standard output; a file
        # gets no line end of its own, and a console that shows nothing of
        # the program no empty row.
        folder = Path(tempfile.mkdtemp(prefix="torvikan-wine-ends-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        output, error = folder / "output", folder / "error"
        cases = {  # where the output and the error go, and the rows the console shows
            "both on the console": ("", BANNER_ROWS + [ID.rstrip()]),
            "error to a file": (f" 2>{error}", BANNER_ROWS + [ID.rstrip()]),
            "output to a file": (f" >{output}", []),
        }
        consoles = {what: self.start(torvikan() + " </dev/null" + redirect, name=f"-{n}")
                    for n, (what, (redirect, _)) in enumerate(cases.items())}
        for what, (_, rows) in cases.items():
            with self.subTest(what):
                console = consoles[what]
                self.assertEqual(console.exit_status(timeout=STARTUP_SECONDS), FAILURE)
                self.assertEqual(console.rows(), rows + [f"[status {FAILURE}]"])
        self.assertEqual(error.read_bytes(), b"")
        self.assertEqual(output.read_bytes(), (BANNER + ID_PROMPT).replace(b"\n", b"\r\n"))

    def test_ctrl_z_then_enter_at_a_line_start_ends_the_input(self):
        console = self.start(CTRL_Z_REACHES_THE_CONSOLE + torvikan())
        console.wait_for_prompt(ID)
        console.type_line("42")
        console.wait_for_prompt(LEVEL)
        console.type_line("\x1a")
        self.assertEqual(console.exit_status(timeout=AT_ONCE_SECONDS), FAILURE)
        rows = console.rows()
        self.assertFalse(program_stopped(rows), "a stop message on the screen")
        self.assertNotIn(CREATE_ROW, rows, "the cycle went on after the end of input")
        # The console has moved to a new line with the Enter, so no empty
        # one comes before the shell's "[status N]".
        self.assertEqual(rows[-3:], [ID + "42", LEVEL + "^Z", f"[status {FAILURE}]"])

    def test_console_code_pages_stay_as_they_were(self):
        # cmd sets the console to a code page of the user's choosing, then
        # runs the program beside code_pages.exe, which prints the console's
        # input and output code pages: before the program starts, while it
        # waits at its prompt, and after Ctrl-C has ended it. Each step
        # waits for a file that the test makes.
        folder = Path(tempfile.mkdtemp(prefix="torvikan-wine-console-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        running, ended = folder / "running", folder / "ended"
        code_pages = windows_path(CODE_PAGES)
        batch = "\r\n".join([
            "@echo off",
            "chcp 850 >nul",
            code_pages,
            f"start /b {windows_path(EXE)}",
            ":running",
            f"if not exist {windows_path(running)} goto running",
            code_pages,
            ":ended",
            f"if not exist {windows_path(ended)} goto ended",
            code_pages,
        ]) + "\r\n"
        script = folder / "code_pages.bat"
        script.write_text(batch, encoding="ascii")
        console = self.start(wine_command("cmd", "/c", windows_path(script)))
        console.wait_for_prompt(ID)
        running.touch()
        console.wait_for(lambda rows: len(code_pages_on(rows)) == 2, "code pages while running")
        # A Ctrl-C typed at the console would end cmd too, under wine: its
        # cmd has no handler for it. So only the program gets it.
        console.interrupt("torvikan.exe")
        ended.touch()
        console.wait_for(lambda rows: len(code_pages_on(rows)) == 3, "code pages after the end")
        # The batch ends there; once the shell has shown its status, the
        # last row is whole, where a row being drawn may read "850 85".
        console.exit_status(timeout=10)
        before, running_, after = code_pages_on(console.rows())
        self.assertEqual(before, "850 850", "the code page chosen before")
        self.assertEqual({"while running": running_, "after": after},
                         {"while running": before, "after": before}, "as before")


if __name__ == "__main__":
    unittest.main()
