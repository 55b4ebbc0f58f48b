"""Shared pieces of the end-to-end tests: the binary, the expected bytes and
small helpers to run it through pipes or a pseudo-terminal."""

import os
import pty
import select
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path


BINARY = os.environ.get("TORVIKAN_BINARY", "build/test/torvikan")
# What starts the program, when it is built for another system or processor:
# wine, or qemu-user (a cross build's emulator). Every test starts it through
# COMMAND. A Windows build also wants TORVIKAN_LINE_END=crlf, since Windows
# writes each line end as CR LF.
LAUNCHER = os.environ.get("TORVIKAN_LAUNCHER", "").split()
CRLF_LINE_ENDS = os.environ.get("TORVIKAN_LINE_END", "lf") == "crlf"
COMMAND = [*LAUNCHER, BINARY]
WINDOWS = BINARY.endswith(".exe")
# How much longer than the program itself a launcher may take to start. Wine
# starting several programs at once on a two-core machine has taken over ten
# seconds for one of them; what these tests time is bounded by the bytes they
# check too (no countdown written), so the allowance is generous.
STARTUP_SECONDS = 15.0 if LAUNCHER else 0.0
# A shared library that interrupts the program at chosen moments
# (interrupting_shim.cpp), where the build has one.
SHIM = os.environ.get("TORVIKAN_INTERRUPTING_SHIM")


def preloaded() -> dict:
    """The environment that preloads the shim into the program, and only
    into it: qemu-user, a cross build's launcher, passes its own setting on
    to the program it runs, and would not load the shim itself."""
    preload = "DYLD_INSERT_LIBRARIES" if sys.platform == "darwin" else "LD_PRELOAD"
    if LAUNCHER and Path(LAUNCHER[0]).name.startswith("qemu-"):
        return {"QEMU_SET_ENV": f"{preload}={SHIM}"}
    return {preload: SHIM}


def posix_only(why: str):
    """Skips a case that only POSIX can produce, saying why."""
    return unittest.skipIf(WINDOWS, f"POSIX only: {why}")


def reason(posix: int, windows: bytes) -> bytes:
    """The platform's words for why a read or write failed: strerror's for
    the errno `posix` on POSIX, as this system's C library words it, and
    FormatMessage's on Windows (as wine words them)."""
    return windows if WINDOWS else os.strerror(posix).encode()


FIXTURES = Path(__file__).resolve().parent.parent / "fixtures"
# The dialogue never ends by itself: at end of input, or when a read or
# write fails, the program exits with this.
FAILURE = int((FIXTURES / "exit_status.txt").read_text(encoding="utf-8"))


def fixture(name: str) -> bytes:
    return (FIXTURES / name).read_bytes()


# What every cycle opens with: the banner and its line end.
BANNER = fixture("title_banner.txt")
ID_PROMPT = fixture("id_prompt.txt")
LEVEL_PROMPT = fixture("level_prompt.txt")
HEAD = fixture("link_head.txt")
# Label and tail, a tab between them, one level a line.
TAILS = dict(line.split(b"\t") for line in fixture("link_tails.txt").splitlines())
# After the link, or after the level's answer when it names no level.
CREATE = fixture("create_block.txt")
# Each step with its line end, one second apart.
STEPS = fixture("countdown_steps.txt").splitlines(keepends=True)
COUNTDOWN = CREATE + b"".join(STEPS)
# How long a countdown takes at the least: a one-second pause before each step.
COUNTDOWN_SECONDS = len(STEPS)
# The messages the program stops with, by name; REASON stands for the
# system's words.
STOPS = dict(line.split(b"\t") for line in fixture("stop_messages.txt").splitlines())


def stop_message(name: str, why: bytes = b"") -> bytes:
    """The stop message `name` with `why` as its reason, and its line end."""
    return STOPS[name.encode()].replace(b"REASON", why) + b"\n"


def tail(label: bytes) -> bytes:
    """What the link of the level `label` carries after the identifier. A
    label that names no level fails the test, naming it: a test that types a
    renamed level's old label would otherwise pass without a link."""
    if label not in TAILS:
        raise AssertionError(f"{label!r} names no level in {FIXTURES / 'link_tails.txt'}; "
                             "a test that means an answer naming none says so with "
                             "cycle_naming_no_level()")
    return TAILS[label]


def link(identifier: bytes, label: bytes) -> bytes:
    return HEAD + identifier + tail(label)


def cycle(identifier: bytes, label: bytes) -> bytes:
    """The bytes of one full cycle through a pipe, which echoes nothing,
    with the link of the level `label`."""
    return BANNER + ID_PROMPT + LEVEL_PROMPT + link(identifier, label) + b"\n" + COUNTDOWN


def cycle_naming_no_level(answer: bytes) -> bytes:
    """The bytes of one cycle whose answer at the level prompt is `answer`,
    which names no level: no link, then the countdown. Fails the test when
    `answer` names a level after all."""
    if answer in TAILS:
        raise AssertionError(f"{answer!r} names a level in {FIXTURES / 'link_tails.txt'}")
    return BANNER + ID_PROMPT + LEVEL_PROMPT + COUNTDOWN


def last_prompt() -> bytes:
    """What the cycle that meets the end of input writes."""
    return BANNER + ID_PROMPT


def on_platform(expected: bytes) -> bytes:
    """Expected output with the platform's line ends."""
    return expected.replace(b"\n", b"\r\n") if CRLF_LINE_ENDS else expected


def as_written_on_linux(output: bytes) -> bytes:
    """The output with the platform's line ends turned into LF, once it is
    certain that every line end was the platform's."""
    if not CRLF_LINE_ENDS or output is None:
        return output
    if output.count(b"\n") != output.count(b"\r\n"):
        raise AssertionError(f"an LF without its CR in {output[:200]!r}...")
    return output.replace(b"\r\n", b"\n")


class Run:
    def __init__(self, stdout, stderr, status, seconds):
        self.stdout = as_written_on_linux(stdout)
        self.stderr = as_written_on_linux(stderr)
        self.status, self.seconds = status, seconds


def run(stdin=b"", args=(), timeout=60, **popen):
    """Runs the binary with `stdin` (bytes, or a file object) through pipes."""
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    if isinstance(stdin, bytes):
        popen["input"] = stdin
    else:
        popen["stdin"] = stdin
    if LAUNCHER and "env" in popen:  # the launcher itself needs these
        keep = ("HOME", "PATH", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES")
        popen["env"] = {**{k: os.environ[k] for k in keep if k in os.environ}, **popen["env"]}
    started = time.monotonic()
    done = subprocess.run([*COMMAND, *args], timeout=timeout, **popen)
    return Run(done.stdout, done.stderr, done.returncode, time.monotonic() - started)


def read_chunk(fd, timeout: float):
    """What `fd` has within `timeout`: bytes, b"" when the output has ended
    (a terminal whose other side closed says so with an error), or None when
    nothing came in time."""
    if not select.select([fd], [], [], max(timeout, 0))[0]:
        return None
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""


def read_until(fd, wanted: bytes, seen: bytearray, timeout: float) -> float:
    """Reads from `fd` into `seen` until it holds `wanted`; returns the time
    it arrived. Fails the test on timeout or end of output."""
    deadline = time.monotonic() + timeout
    while wanted not in seen:
        chunk = read_chunk(fd, deadline - time.monotonic())
        if chunk is None:
            raise AssertionError(f"{wanted!r} did not come within {timeout} s; got {bytes(seen)!r}")
        if not chunk:
            raise AssertionError(f"output ended before {wanted!r}; got {bytes(seen)!r}")
        seen += chunk
    return time.monotonic()


# Steps that all come this far apart or more mean a pause longer than a
# second. Load delays a step now and then, but seldom every one of a
# countdown, so the shortest interval measures the pause; a tenth of a second
# too long fails with room to spare either way.
SLOW_STEP_SECONDS = 1.05


def check_countdown_timing(test: unittest.TestCase, answered: float, created: float,
                           arrived: list):
    """The countdown's steps came at the times `arrived`, in order, after
    the "Create" block at `created`, for answers sent at `answered`: step N
    no sooner than N seconds after the answers and less than N + 0.5 after
    the block, and not every step late, as a pause longer than a second
    would make them."""
    for number, at in enumerate(arrived, start=1):
        test.assertGreaterEqual(at - answered, number - 0.02, f"step {number}")
        test.assertLess(at - created, number + 0.5, f"step {number}")
    intervals = [round(later - earlier, 3) for earlier, later in zip([created, *arrived], arrived)]
    test.assertLess(min(intervals), SLOW_STEP_SECONDS,
                    f"every step came {SLOW_STEP_SECONDS} s or more after the one before: "
                    f"{intervals}")


def quiet_for(fd, seconds: float) -> bool:
    """True when nothing arrives on `fd` for `seconds`."""
    return not select.select([fd], [], [], seconds)[0]


class Terminal:
    """The binary on a pseudo-terminal, as a user at a shell would run it:
    standard input, output and error all on the terminal."""

    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execv(COMMAND[0], COMMAND)
            finally:
                os._exit(127)
        self.seen = bytearray()

    def expect(self, wanted: bytes, timeout: float = 5) -> float:
        return read_until(self.fd, wanted, self.seen, timeout)

    def type(self, keys: bytes):
        os.write(self.fd, keys)

    def wait(self, timeout: float = 5) -> int:
        """The raw wait status once the program has ended."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.pid = 0
                self.drain()
                return status
            self.read_available(0.02)
        raise AssertionError(f"still running after {timeout} s")

    def read_available(self, timeout: float) -> bool:
        """Reads what the terminal holds; False when nothing more came."""
        chunk = read_chunk(self.fd, timeout)
        if chunk:
            self.seen += chunk
        return bool(chunk)

    def drain(self):
        """Reads what the program wrote before it ended."""
        while self.read_available(0.2):
            pass

    def close(self):
        if self.pid:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
