"""A command in wine's console on a tmux pane, as a person meets
torvikan.exe: type keys, read the screen, learn how the command ended."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

EXE = os.environ.get("TORVIKAN_BINARY", "build/windows/torvikan.exe")
# A small program that prints the console's code pages (code_pages.cpp).
CODE_PAGES = os.environ.get("TORVIKAN_CODE_PAGES", "build/wine-console/code_pages.exe")
# The runner gives every test one tmux server, which it ends at the end.
SOCKET = os.environ.get("TORVIKAN_TMUX_SOCKET", f"torvikan-wintests-{os.getpid()}")
WINE_SETTINGS = ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES")
# Wide enough for the 88-column banner, tall enough for a whole cycle.
COLUMNS, ROWS = 140, 60
# Wine takes a while to start a program, longer when many start at once.
STARTUP_SECONDS = 30.0
# The terminal under wine would take Ctrl-Z as its own suspend key and stop
# wine; put before a command, this undefines that key, so that Ctrl-Z
# reaches the console.
CTRL_Z_REACHES_THE_CONSOLE = "stty susp undef; "


def tmux(*arguments: str) -> str:
    done = subprocess.run(["tmux", "-L", SOCKET, "-u", *arguments], check=True,
                          capture_output=True, encoding="utf-8", errors="replace")
    return done.stdout


def process_state(pid: int):
    """The state letter of a process (R, S, Z, ...), or None when it is gone."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def process_group(pid: int):
    try:
        return os.getpgid(pid)
    except OSError:
        return None


def command_line(pid: int) -> bytes:
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return b""


def windows_path(path) -> str:
    """The path as a Windows program under wine names it: Z: is the root."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def wine_command(*arguments: str) -> str:
    return " ".join(shlex.quote(a) for a in ("wine", *arguments))


def torvikan() -> str:
    return wine_command(str(Path(EXE).resolve()))


class WineConsole:
    """`command` run by a shell in a tmux pane of its own. The shell
    survives a Ctrl-C (a trap with a command is reset in the program, which
    keeps the default action), then writes the command's exit status on the
    screen and to a file, and stays: a pane whose process has ended may lose
    the last of what it wrote, under load, before tmux has read it."""

    def __init__(self, command: str, name: str):
        self.folder = Path(tempfile.mkdtemp(prefix="torvikan-wine-console-"))
        self.session = f"twc-{re.sub(r'[^A-Za-z0-9_-]', '-', name)}-{os.getpid()}"
        status = shlex.quote(str(self.folder / "status"))
        script = (f"trap true INT; {command}; s=$?; printf '[status %s]' $s; "
                  f"echo $s >{status}.part; mv {status}.part {status}; exec sleep 3600")
        settings = [f"-e{key}={os.environ[key]}" for key in WINE_SETTINGS if key in os.environ]
        tmux("new-session", "-d", "-s", self.session, "-x", str(COLUMNS), "-y", str(ROWS),
             *settings, "sh -c " + shlex.quote(script),
             ";", "set-option", "-w", "-t", self.session, "remain-on-exit", "on",
             ";", "set-option", "-w", "-t", self.session, "remain-on-exit-format", "")

    def rows(self) -> list[str]:
        """The screen and what scrolled off it, row by row, without the
        trailing spaces of a row and the empty rows below the last."""
        text = tmux("capture-pane", "-p", "-J", "-S", "-300", "-t", self.session)
        rows = [row.rstrip() for row in text.split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        return rows

    def wait_for(self, ready, what: str, timeout: float = 10.0) -> list[str]:
        """Reads the screen until `ready(rows)` holds; returns those rows.
        Once the command has ended, the screen gets three seconds to catch
        up."""
        deadline = time.monotonic() + timeout
        while True:
            if self.ended():
                deadline = min(deadline, time.monotonic() + 3.0)
            rows = self.rows()
            if ready(rows):
                return rows
            if time.monotonic() > deadline:
                why = "the command ended" if self.ended() else f"not within {timeout} s"
                raise AssertionError(f"no {what}: {why}; the screen:\n" + "\n".join(rows))
            time.sleep(0.02)

    def ended(self) -> bool:
        return (self.folder / "status").exists()

    def wait_for_prompt(self, prompt: str, count: int = 1, timeout: float = STARTUP_SECONDS) -> list[str]:
        """Waits for the `count`-th row that starts with `prompt`, with
        nothing typed after it yet."""
        return self.wait_for(
            lambda rows: sum(row.startswith(prompt.rstrip()) for row in rows) >= count
            and rows[-1] == prompt.rstrip(),
            f"prompt {prompt!r} number {count}", timeout)

    def type_line(self, text: str):
        tmux("send-keys", "-t", self.session, "-l", text, ";", "send-keys", "-t", self.session, "Enter")

    def press_ctrl_c(self):
        tmux("send-keys", "-t", self.session, "C-c")

    def exit_status(self, timeout: float) -> int:
        """The command's exit status, once it has ended and the screen
        shows all it wrote."""
        deadline = time.monotonic() + timeout
        while not self.ended():
            if time.monotonic() > deadline:
                raise AssertionError(f"still running after {timeout} s; the screen:\n" + "\n".join(self.rows()))
            time.sleep(0.02)
        status = int((self.folder / "status").read_text())
        self.wait_for(lambda rows: rows and rows[-1].endswith(f"[status {status}]"), "exit status on the screen")
        return status

    def interrupt(self, program: str, timeout: float = 10.0):
        """Sends a SIGINT to the one process of this pane (its process group)
        that runs `program`, which wine turns into the console's Ctrl-C event
        for that process alone, and waits until it has ended."""
        group = int(tmux("display-message", "-p", "-t", self.session, "#{pane_pid}"))
        found = [pid for pid in map(int, filter(str.isdigit, os.listdir("/proc")))
                 if process_group(pid) == group and program.encode() in command_line(pid)]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} processes run {program} in the pane")
        os.kill(found[0], signal.SIGINT)
        deadline = time.monotonic() + timeout
        while process_state(found[0]) not in ("Z", None):  # Z: ended, not yet waited for
            if time.monotonic() > deadline:
                raise AssertionError(f"{program} still running {timeout} s after SIGINT")
            time.sleep(0.02)

    def close(self):
        subprocess.run(["tmux", "-L", SOCKET, "kill-session", "-t", self.session],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(self.folder, ignore_errors=True)
