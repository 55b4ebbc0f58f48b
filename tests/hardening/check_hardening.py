"""Checks that a built torvikan carries the exploit mitigations of the
hardened build: PIE, full RELRO, a non-executable stack, the stack protector
and fortified libc calls.

usage: check_hardening.py BINARY COMPILE_FLAGS

COMPILE_FLAGS is the torvikan-compile-flags.txt that the build writes beside
the binary: one line per target of the program, its name and then the flags
its sources are compiled with, in command-line order.
"""

import re
import shlex
import subprocess
import sys


def readelf(*options: str) -> str:
    return subprocess.run(["readelf", "-W", *options, BINARY], check=True, capture_output=True,
                          text=True).stdout


def flags_per_target() -> list:
    """The compile flags of each of the program's targets."""
    with open(FLAGS) as lines:
        return [shlex.split(line)[1:] for line in lines if line.strip()]


def stack_protector(flags: list) -> bool:
    """Whether the last stack protector flag protects every function with a buffer."""
    chosen = [f for f in flags if f.startswith(("-fstack-protector", "-fno-stack-protector"))]
    return bool(chosen) and chosen[-1] in ("-fstack-protector-strong", "-fstack-protector-all")


def fortify_level(flags: list):
    """The _FORTIFY_SOURCE level the flags leave defined, or None.

    Distributions pass it bare (-D_FORTIFY_SOURCE=2, Debian), through the
    preprocessor (-Wp,-D_FORTIFY_SOURCE=3, Arch) or cancelled and defined
    again (-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3, Fedora). GCC and clang
    hand every -Wp, option to the preprocessor after the bare -D and -U
    options, whatever their order on the command line; within each group the
    last one wins.

    glibc fortifies only calls whose buffer sizes the compiler can see, and
    the program makes none, so the binary itself holds no trace of the flag.
    """
    bare = [flag for flag in flags if not flag.startswith("-Wp,")]
    passed_on = [option for flag in flags if flag.startswith("-Wp,") for option in flag.split(",")[1:]]
    level = None
    for option in bare + passed_on:
        if option == "-U_FORTIFY_SOURCE":
            level = None
        elif match := re.fullmatch(r"-D_FORTIFY_SOURCE(=(\d))?", option):
            level = match.group(2) or "1"  # a bare -D defines it as 1
    return level


def main() -> int:
    header, dynamic = readelf("-h"), readelf("-d")
    segments, symbols = readelf("-l"), readelf("-s")  # -s: static and dynamic symbols
    stack = re.search(r"GNU_STACK(.*)", segments)
    targets = flags_per_target()
    checks = {
        "position-independent executable": "DYN (Position-Independent" in header
                                           and re.search(r"FLAGS_1.*\bPIE\b", dynamic),
        "full RELRO": "GNU_RELRO" in segments and re.search(r"\bBIND_NOW\b|FLAGS_1.*\bNOW\b", dynamic),
        "non-executable stack": stack and "E" not in stack.group(1).split()[-2],
        "stack protector": "__stack_chk_fail" in symbols
                           and bool(targets) and all(stack_protector(flags) for flags in targets),
        "_FORTIFY_SOURCE 2 or 3": bool(targets)
                                  and {fortify_level(flags) for flags in targets} in ({"3"}, {"2"}),
    }
    for name, passed in checks.items():
        print(f"{'ok  ' if passed else 'MISSING'} {name}")
    return 0 if all(checks.values()) else 1


if __name__ == "__main__":
    BINARY, FLAGS = sys.argv[1], sys.argv[2]
    sys.exit(main())
