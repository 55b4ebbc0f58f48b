"""Checks that a built torvikan carries the exploit mitigations of the
hardened build: PIE, full RELRO, a non-executable stack, the stack protector
and fortified libc calls.

usage: check_hardening.py BINARY COMPILE_COMMANDS_JSON
"""

import json
import re
import subprocess
import sys


def readelf(*options: str) -> str:
    return subprocess.run(["readelf", "-W", *options, BINARY], check=True, capture_output=True,
                          text=True).stdout


def project_commands() -> list:
    """How each of the program's own sources was compiled."""
    with open(COMMANDS) as commands:
        return [e.get("command", "") for e in json.load(commands) if "/src/" in e["file"]]


def fortify_levels() -> set:
    """The _FORTIFY_SOURCE levels the program's sources were compiled with.

    glibc fortifies only calls whose buffer sizes the compiler can see, and
    the program makes none, so the binary itself holds no trace of the flag.
    """
    levels = set()
    for command in project_commands():
        found = re.findall(r"-D_FORTIFY_SOURCE=(\d)", command)
        levels.add(found[-1] if found else None)
    return levels


def main() -> int:
    header, dynamic = readelf("-h"), readelf("-d")
    segments, symbols = readelf("-l"), readelf("-s")  # -s: static and dynamic symbols
    stack = re.search(r"GNU_STACK(.*)", segments)
    checks = {
        "position-independent executable": "DYN (Position-Independent" in header
                                           and re.search(r"FLAGS_1.*\bPIE\b", dynamic),
        "full RELRO": "GNU_RELRO" in segments and re.search(r"\bBIND_NOW\b|FLAGS_1.*\bNOW\b", dynamic),
        "non-executable stack": stack and "E" not in stack.group(1).split()[-2],
        "stack protector": "__stack_chk_fail" in symbols
                           and all("-fstack-protector-strong" in c for c in project_commands()),
        "_FORTIFY_SOURCE 2 or 3": fortify_levels() in ({"3"}, {"2"}),
    }
    for name, passed in checks.items():
        print(f"{'ok  ' if passed else 'MISSING'} {name}")
    return 0 if all(checks.values()) else 1


if __name__ == "__main__":
    BINARY, COMMANDS = sys.argv[1], sys.argv[2]
    sys.exit(main())
