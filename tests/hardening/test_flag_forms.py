"""Checks check_hardening.py's reading of compile flags against the flags of
Debian, Arch and Fedora and against mixed forms of _FORTIFY_SOURCE, and,
given a compiler, each expected level against the one that compiler's
preprocessor defines.

usage: test_flag_forms.py [CXX_COMPILER]
"""

import os
import re
import shlex
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_hardening import fortify_level, stack_protector  # noqa: E402

# The compiler comes first on the command line, before unittest's own options.
COMPILER = sys.argv.pop(1) if __name__ == "__main__" and len(sys.argv) > 1 else None


def distribution_cxxflags() -> dict:
    """Each distribution's CXXFLAGS, from the file the distribution build sources."""
    with open(os.path.join(HERE, "..", "packaging", "distribution_flags.sh"), encoding="utf-8") as file:
        return dict(re.findall(r'^(\w+)_cxxflags="(.*)"$', file.read(), re.M))


FLAGS = distribution_cxxflags()

# The flags, and the level they leave defined.
FORTIFY_CASES = [
    (FLAGS["debian"], "2"),
    (FLAGS["arch"], "3"),
    (FLAGS["fedora"], "3"),
    ("-O2", None),
    ("-D_FORTIFY_SOURCE", "1"),
    ("-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2", "2"),
    ("-D_FORTIFY_SOURCE=2 -U_FORTIFY_SOURCE", None),
    ("-Wp,-D_FORTIFY_SOURCE=3,-U_FORTIFY_SOURCE", None),
    ("-D_FORTIFY_SOURCE=3 -D_FORTIFY_SOURCE=2", "2"),
    # What goes through -Wp, comes after every bare -D and -U.
    ("-Wp,-D_FORTIFY_SOURCE=3 -U_FORTIFY_SOURCE", "3"),
    ("-D_FORTIFY_SOURCE=2 -Wp,-U_FORTIFY_SOURCE", None),
    (FLAGS["fedora"] + " -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2", "3"),
    ("-Wp,-D_FORTIFY_SOURCE=2 " + FLAGS["arch"], "3"),
]

# The flags, and whether the stack protector they leave guards every
# function with a buffer.
STACK_PROTECTOR_CASES = [
    (FLAGS["debian"], True),
    (FLAGS["fedora"], True),
    (FLAGS["arch"], False),  # Arch names none: hardening.cmake adds its own
    ("-fstack-protector-all", True),
    ("-fstack-protector-strong -fstack-protector", False),
    ("-fstack-protector-strong -fno-stack-protector", False),
]


def compiler_fortify_level(flags: list):
    """The level the compiler's preprocessor defines, given the flags that name macros."""
    macro_flags = [flag for flag in flags if flag.startswith(("-D", "-U", "-Wp,"))]
    defined = subprocess.run([COMPILER, *macro_flags, "-dM", "-E", "-x", "c++", os.devnull], check=True,
                             capture_output=True, text=True).stdout
    match = re.search(r"^#define _FORTIFY_SOURCE (\d)$", defined, re.M)
    return match.group(1) if match else None


class FlagForms(unittest.TestCase):
    def test_fortify_level(self):
        for flags, level in FORTIFY_CASES:
            with self.subTest(flags=flags):
                self.assertEqual(fortify_level(shlex.split(flags)), level)

    @unittest.skipUnless(COMPILER, "no compiler given")
    def test_the_compiler_agrees(self):
        for flags, level in FORTIFY_CASES:
            with self.subTest(flags=flags):
                self.assertEqual(compiler_fortify_level(shlex.split(flags)), level)

    def test_stack_protector(self):
        for flags, strong in STACK_PROTECTOR_CASES:
            with self.subTest(flags=flags):
                self.assertEqual(stack_protector(shlex.split(flags)), strong)


if __name__ == "__main__":
    unittest.main(verbosity=2)
