"""Checks that a build configured with a distribution's flags gets those
flags and no other: every C++ compile that the build ran carries CXXFLAGS
as given, and adds only what the project's targets need (include folders,
definitions, warnings, the language standard, dependency files, -fPIC for
a shared library); every link carries LDFLAGS and adds only its inputs and
outputs. So no optimisation, debug, hardening, prefix-map or static-link
flag of the project's own reaches a distribution's build. The flags are
read from the environment the build was configured in, the commands from
the build's verbose output (`cmake --build BUILD_DIR --verbose`, with any
generator). Prints one line per fault and exits with status 1.

usage: check_build_flags.py BUILD_DIR BUILD_LOG
"""

import os
import re
import shlex
import sys

# What a compile may add to CXXFLAGS: the words that name the targets' own
# needs, and the options that take the next word as their value.
COMPILE_WORDS = re.compile(r"-I.*|-D(?!_FORTIFY_SOURCE).*|-W(?![pla],).*|-std=.*|-MD|-fPIC")
LINK_WORDS = re.compile(r"[^-].*|-l.*|-shared|-fPIC|-Wl,-soname,.*|-Wl,-rpath,.*")
WITH_VALUE = {"-o", "-c", "-MT", "-MF", "-isystem"}


def without(words: list, part: list):
    """The words with the first run of part taken out, or None without one."""
    for at in range(len(words) - len(part) + 1):
        if words[at:at + len(part)] == part:
            return words[:at] + words[at + len(part):]
    return None


def added(words: list, allowed: re.Pattern) -> list:
    """The words a command adds to the distribution's flags beyond what is allowed."""
    extra, value_next = [], False
    for word in words[1:]:  # after the compiler
        if value_next:
            value_next = False
        elif word in WITH_VALUE:
            value_next = True
        elif not allowed.fullmatch(word):
            extra.append(word)
    return extra


def faults(words: list, cxxflags: list, ldflags: list, compiling: bool) -> list:
    rest = without(words, cxxflags)
    if rest is None:
        return ["lacks CXXFLAGS as given"]
    if not compiling:
        rest = without(rest, ldflags)
        if rest is None:
            return ["lacks LDFLAGS as given"]
    extra = added(rest, COMPILE_WORDS if compiling else LINK_WORDS)
    return [f"adds {' '.join(extra)} to the distribution's flags"] if extra else []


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
            compiling = "-c" in words
            counts["compiles" if compiling else "links"] += 1
            problems += [f"{output}: {fault}" for fault in faults(words, cxxflags, ldflags, compiling)]
    if not all(counts.values()):
        problems.append(f"found {counts['compiles']} compiles and {counts['links']} links by {compiler}")
    for problem in problems:
        print(f"check_build_flags: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"{counts['compiles']} compiles and {counts['links']} links have the distribution's flags "
          "and none of the project's own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
