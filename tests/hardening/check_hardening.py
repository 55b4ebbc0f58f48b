"""Checks that a built torvikan carries the exploit mitigations of the
hardened build (the release-linux preset): PIE, full RELRO, a
non-executable stack, the stack protector and fortified libc calls.

usage: check_hardening.py BINARY COMPILE_COMMANDS

COMPILE_COMMANDS is the build's compile_commands.json, which every preset
writes: the binary keeps no trace of _FORTIFY_SOURCE, so the flags that the
program's sources were compiled with (the objects in the build's src/) are
read there.
"""

import json
import re
import shlex
import subprocess
import sys


def readelf(*options: str) -> str:
    return subprocess.run(["readelf", "-W", *options, BINARY], check=True, capture_output=True,
                          text=True).stdout


def flags_per_source() -> list:
    """The compile flags of each of the program's sources."""
    with open(COMMANDS, encoding="utf-8") as file:
        commands = json.load(file)
    flags = [shlex.split(command["command"]) for command in commands]
    return [words for words in flags if "-o" in words and words[words.index("-o") + 1].startswith("src/")]


def stack_protector(flags: list) -> bool:
    """Whether the last stack protector flag protects every function with a buffer."""
    chosen = [f for f in flags if f.startswith(("-fstack-protector", "-fno-stack-protector"))]
    return bool(chosen) and chosen[-1] in ("-fstack-protector-strong", "-fstack-protector-all")


def fortify_level(flags: list):
    """The _FORTIFY_SOURCE level the flags leave defined, or None: the last
    -D or -U of it wins. glibc fortifies only calls whose buffer sizes the
    compiler can see, and the program makes none, so the binary itself holds
    no trace of the flag."""
    level = None
    for flag in flags:
        if flag == "-U_FORTIFY_SOURCE":
            level = None
        elif match := re.fullmatch(r"-D_FORTIFY_SOURCE(=(\d))?", flag):
            level = match.group(2) or "1"  # a bare -D defines it as 1
    return level


def main() -> int:
    header, dynamic = readelf("-h"), readelf("-d")
    segments, symbols = readelf("-l"), readelf("-s")  # -s: static and dynamic symbols
    stack = re.search(r"GNU_STACK(.*)", segments)
    sources = flags_per_source()
    checks = {
        "position-independent executable": "DYN (Position-Independent" in header
                                           and re.search(r"FLAGS_1.*\bPIE\b", dynamic),
        "full RELRO": "GNU_RELRO" in segments and re.search(r"\bBIND_NOW\b|FLAGS_1.*\bNOW\b", dynamic),
        "non-executable stack": stack and "E" not in stack.group(1).split()[-2],
        "stack protector": "__stack_chk_fail" in symbols
                           and bool(sources) and all(stack_protector(flags) for flags in sources),
        "_FORTIFY_SOURCE 2 or 3": bool(sources)
                                  and {fortify_level(flags) for flags in sources} in ({"3"}, {"2"}),
    }
    for name, passed in checks.items():
        print(f"{'ok  ' if passed else 'MISSING'} {name}")
    return 0 if all(checks.values()) else 1


if __name__ == "__main__":
    BINARY, COMMANDS = sys.argv[1], sys.argv[2]
    sys.exit(main())
