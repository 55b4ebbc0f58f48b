"""Checks that a build configured with a distribution's flags keeps them:
every C++ compile that the build ran carries CXXFLAGS as given, and
nothing of the project's own changes what they chose: the optimisation
level, debug information, the _FORTIFY_SOURCE level (CPPFLAGS, which a
distribution's CMake build adds to CXXFLAGS) and the stack protector; every
link carries LDFLAGS and links dynamically. The flags are read from the
environment the build was configured in, the commands from the build's
verbose output (`cmake --build BUILD_DIR --verbose`, with any generator).
Prints one line per fault and exits with status 1.

usage: check_build_flags.py BUILD_DIR BUILD_LOG
"""

import os
import re
import shlex
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hardening"))
from check_hardening import fortify_level  # noqa: E402


def last(flags: list, pattern: str):
    """The last of the flags that match pattern, the one the compiler obeys."""
    matching = [flag for flag in flags if re.fullmatch(pattern, flag)]
    return matching[-1] if matching else None


def contains(words: list, part: list) -> bool:
    return any(words[at:at + len(part)] == part for at in range(len(words) - len(part) + 1))


OPTIMISATION = r"-O.*"
DEBUG_INFO = r"-g[0-3]?|-ggdb[0-3]?"
STACK_PROTECTOR = r"-f(no-)?stack-protector.*"


def compile_faults(words: list, wanted: list) -> list:
    faults = []
    if not contains(words, wanted):
        faults.append("lacks CXXFLAGS as given")
    chosen = last(wanted, OPTIMISATION)
    other = sorted({flag for flag in words if re.fullmatch(OPTIMISATION, flag)} - {chosen})
    if other:
        faults.append(f"adds {' '.join(other)} to CXXFLAGS' {chosen}")
    if last(wanted, DEBUG_INFO) and last(words, DEBUG_INFO) in (None, "-g0"):
        faults.append("leaves out the debug information CXXFLAGS ask for")
    if fortify_level(wanted) and fortify_level(words) != fortify_level(wanted):
        faults.append(f"makes _FORTIFY_SOURCE {fortify_level(words)}, not {fortify_level(wanted)}")
    if last(wanted, STACK_PROTECTOR) and last(words, STACK_PROTECTOR) != last(wanted, STACK_PROTECTOR):
        faults.append(f"makes the stack protector {last(words, STACK_PROTECTOR)}, "
                      f"not {last(wanted, STACK_PROTECTOR)}")
    return faults


def link_faults(words: list, wanted: list) -> list:
    faults = []
    if not contains(words, wanted):
        faults.append("lacks LDFLAGS as given")
    static = [flag for flag in words if flag in ("-static", "-static-pie", "-Wl,-Bstatic")]
    if static:
        faults.append(f"links statically ({' '.join(static)})")
    return faults


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, log = sys.argv[1:]
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as file:
        compiler = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", file.read(), re.M).group(1)
    cxxflags, ldflags = shlex.split(os.environ["CXXFLAGS"]), shlex.split(os.environ["LDFLAGS"])
    with open(log, encoding="utf-8") as file:
        commands = file.read()
    counts = {"compiles": 0, "links": 0}
    problems = []
    for line in commands.splitlines():
        # Ninja puts its progress first, `[3/40] `; make runs a compile as
        # `cd FOLDER && c++ ...`, Ninja a link as `: && c++ ... && :`.
        for command in re.sub(r"^\[\d+/\d+\] ", "", line).split("&&"):
            words = shlex.split(command)
            if not words or words[0] != compiler:
                continue
            output = words[words.index("-o") + 1] if "-o" in words else "?"
            if "-c" in words:
                counts["compiles"] += 1
                faults = compile_faults(words, cxxflags)
            else:
                counts["links"] += 1
                faults = link_faults(words, ldflags)
            problems += [f"{output}: {fault}" for fault in faults]
    if not all(counts.values()):
        problems.append(f"found {counts['compiles']} compiles and {counts['links']} links by {compiler}")
    for problem in problems:
        print(f"check_build_flags: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"{counts['compiles']} compiles and {counts['links']} links keep the distribution's flags: "
          f"{last(cxxflags, OPTIMISATION)}, {last(cxxflags, DEBUG_INFO)}, "
          f"_FORTIFY_SOURCE={fortify_level(cxxflags)}, {last(cxxflags, STACK_PROTECTOR)}; {' '.join(ldflags)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
