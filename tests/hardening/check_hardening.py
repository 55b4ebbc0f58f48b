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


def fortify_levels() -> set:
    """The _FORTIFY_SOURCE levels the project's own sources were compiled with.

    glibc fortifies only calls whose buffer sizes the compiler can see, and
    the program makes none, so the binary itself holds no trace of the flag.
    """
    with open(COMMANDS) as commands:
        entries = [e for e in json.load(commands) if "/src/" in e["file"]]
    levels = set()
    for entry in entries:
        found = re.findall(r"-D_FORTIFY_SOURCE=(\d)", entry.get("command", ""))
        levels.add(found[-1] if found else None)
    return levels


def main() -> int:
    header, dynamic = readelf("-h"), readelf("-d")
    segments, symbols = readelf("-l"), readelf("--dyn-syms")
    stack = re.search(r"GNU_STACK(.*)", segments)
    checks = {
        "position-independent executable": "DYN (Position-Independent" in header
                                           and re.search(r"FLAGS_1.*\bPIE\b", dynamic),
        "full RELRO": "GNU_RELRO" in segments and re.search(r"\bBIND_NOW\b|FLAGS_1.*\bNOW\b", dynamic),
        "non-executable stack": stack and "E" not in stack.group(1).split()[-2],
        "stack protector": "__stack_chk_fail" in symbols,
        "_FORTIFY_SOURCE 2 or 3": fortify_levels() in ({"3"}, {"2"}),
    }
    for name, passed in checks.items():
        print(f"{'ok  ' if passed else 'MISSING'} {name}")
    return 0 if all(checks.values()) else 1


if __name__ == "__main__":
    BINARY, COMMANDS = sys.argv[1], sys.argv[2]
    sys.exit(main())
