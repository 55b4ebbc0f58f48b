"""A new access level is a constant and a row: adds a fourth row to the
level table of a scratch copy of the tree, as a maintainer would, and builds
only the program and permission_table from it. The new level must be named
in the level prompt, answer with its link, and get its rows in the
README's and the manual page's permission tables. A value with a bit that
permission_flags names no flag for must stop the build, naming the bit.

usage: check_new_level.py SOURCE_DIR WORK_DIR [CMAKE_ARGUMENT...]
"""

import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE, WORK, CMAKE_ARGUMENTS = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
COPY, BUILD = WORK / "source", WORK / "build"
TABLE = COPY / "src" / "invite" / "access_levels.hpp"
FIXTURES = SOURCE / "tests" / "fixtures"
# What configuring and building read: no build folder, which may be inside
# the source folder and hold this check's own.
TREE = ["CMakeLists.txt", "LICENSE", "README.md", "cmake", "docs", "packaging", "src", "tests"]

LABEL = "VIEW"
# VIEW_CHANNEL (bit 10), MODERATE_MEMBERS (bit 40) and BYPASS_SLOWMODE (bit
# 52, the highest flag Discord defines).
VALUE = (1 << 10) | (1 << 40) | (1 << 52)
TAIL = f"&scope=bot&permissions={VALUE}"
# Bit 47 is one Discord leaves unused; bit 53 is past the highest it defines.
UNNAMED_BITS = [47, 53]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def with_row(table: str, label: str, tail: str) -> str:
    """The table's text with a row added after its last one."""
    start = table.index("std::to_array<access_level>({")
    end = table.index("\n});", start)
    return f'{table[:end]}\n    {{"{label}", "{tail}"}},{table[end:]}'


def build(*targets) -> subprocess.CompletedProcess:
    return run("cmake", "--build", str(BUILD), "--target", *targets)


class NewLevel(unittest.TestCase):
    table = ""

    @classmethod
    def setUpClass(cls):
        if hasattr(os, "nice"):
            os.nice(10)  # the end-to-end tests beside it time real seconds
        shutil.rmtree(WORK, ignore_errors=True)
        COPY.mkdir(parents=True)
        for name in TREE:
            copy = shutil.copytree if (SOURCE / name).is_dir() else shutil.copy2
            copy(SOURCE / name, COPY / name)
        cls.table = TABLE.read_text(encoding="utf-8")
        TABLE.write_text(with_row(cls.table, LABEL, TAIL), encoding="utf-8")
        configured = run("cmake", "-S", str(COPY), "-B", str(BUILD), "-DCMAKE_BUILD_TYPE=Debug",
                         "-DTORVIKAN_BUILD_TESTS=ON", "-DTORVIKAN_SKIP_TESTS=e2e;hardening",
                         *CMAKE_ARGUMENTS)
        if configured.returncode != 0:
            raise AssertionError(f"configuring the copy failed:\n{configured.stdout}{configured.stderr}")
        built = build("torvikan", "permission_table")
        if built.returncode != 0:
            raise AssertionError(f"a fourth row does not build:\n{built.stdout}{built.stderr}")

    def program(self, name: str) -> str:
        return str(BUILD / name)

    def test_the_prompt_names_the_new_level_and_it_answers_with_its_link(self):
        done = subprocess.run([self.program("torvikan")], input=f"42\n{LABEL}\n".encode(),
                              capture_output=True, timeout=60)
        prompt = (FIXTURES / "level_prompt.txt").read_bytes().removesuffix(b": ")
        head = (FIXTURES / "link_head.txt").read_bytes().rstrip(b"\n")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(prompt + f"/{LABEL}: ".encode() + head + f"42{TAIL}\n".encode(), done.stdout)

    def test_the_permission_tables_have_its_rows(self):
        readme = "\n" + run(self.program("permission_table"), "--readme", check=True).stdout
        for row in (f"| bit | flag | `ADMIN` | `NORMAL` | `KICK-BAN` | `{LABEL}` |",
                    "| 10 | `VIEW_CHANNEL` | yes | yes | yes | yes |",
                    "| 32 | `REQUEST_TO_SPEAK` | yes | yes | yes | **no** |",
                    "| 40 | `MODERATE_MEMBERS` \\* | **no** | **no** | **no** | yes |",
                    "| 52 | `BYPASS_SLOWMODE` | **no** | **no** | **no** | yes |",
                    f"| | permission value | 7784619969 | 8589934591 | 7784619975 | {VALUE} |"):
            self.assertIn(f"\n{row}\n", readme)
        self.assertNotIn("| 41 |", readme)  # no row for a flag that no level sets
        self.assertIn(f"- `{LABEL}` grants 1 of the 33 flags in bits 0 to 32; it withholds "
                      "`CREATE_INSTANT_INVITE`, `KICK_MEMBERS` \\*,", readme)
        self.assertIn("; above bit 32 it grants `MODERATE_MEMBERS` \\* and `BYPASS_SLOWMODE`.\n",
                      readme)
        manual = run(self.program("permission_table"), "--man", check=True).stdout
        self.assertIn(f".TP\n.B {LABEL}\npermission value {VALUE}: 1 of the 33 flags in bits 0 to "
                      "32.\nIt does\n.I not\ngrant ADMINISTRATOR, CREATE_INSTANT_INVITE,", manual)
        self.assertIn("\nAbove bit 32 it grants MODERATE_MEMBERS and BYPASS_SLOWMODE.\n", manual)

    def test_a_bit_without_a_flag_name_stops_the_build_naming_it(self):
        for bit in UNNAMED_BITS:
            with self.subTest(bit=bit):
                value = (1 << 10) | (1 << bit)
                TABLE.write_text(with_row(self.table, LABEL, f"&scope=bot&permissions={value}"),
                                 encoding="utf-8")
                built = build("torvikan_core")
                self.assertNotEqual(built.returncode, 0, f"bit {bit} built")
                self.assertIn(f"permission_bit_without_a_flag_name<{bit}>", built.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
