"""A new access level is a constant and a row: adds a row after the last of
the level table of a scratch copy of the tree, and its line to the copy's
tests/fixtures/link_tails.txt, as a maintainer would, and builds only the
program from it. The new level must be named in the level prompt, answer
with its link, and get its rows in the README's and the manual page's
permission tables, which the copy's permission_tables.py prints and, with
--write, pastes. A value with a bit that has no flag name must make the
permission tables fail, naming the bit.

The existing levels are read from tests/fixtures/, the flag names from
tests/docs/permission_tables.py, so the scratch level fits beside whatever
levels there are.

usage: check_new_level.py SOURCE_DIR WORK_DIR [CMAKE_ARGUMENT...]
"""

from __future__ import annotations

import difflib
import os
import re
import shutil
import subprocess
import sys
import textwrap
import unittest
from pathlib import Path

SOURCE, WORK, CMAKE_ARGUMENTS = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
sys.path.insert(0, str(SOURCE / "tests" / "docs"))
from permission_tables import COPIES, FLAGS, ROOT  # noqa: E402
COPY, BUILD = WORK / "source", WORK / "build"
TABLE = COPY / "src" / "invite" / "access_levels.hpp"
FIXTURES = SOURCE / "tests" / "fixtures"
COPY_TAILS = COPY / "tests" / "fixtures" / "link_tails.txt"
TABLES_SCRIPT = COPY / "tests" / "docs" / "permission_tables.py"
# What configuring and building read: no build folder, which may be inside
# the source folder and hold this check's own.
TREE = ["CMakeLists.txt", "LICENSE", "README.md", "cmake", "docs", "packaging", "src", "tests"]
LISTED_BITS = 33  # the tables list bits 0 to 32 for every level


def fixture(name: str) -> str:
    return (FIXTURES / name).read_text(encoding="utf-8")


def existing_levels() -> list[tuple[str, str, int]]:
    """Label, link tail and permission value of each level, in the prompt's order."""
    levels = []
    for line in fixture("link_tails.txt").splitlines():
        label, tail = line.split("\t")
        levels.append((label, tail, int(re.search(r"\d+$", tail).group())))
    return levels


LEVELS = existing_levels()
ADMINISTRATOR = next(bit for bit, (name, _) in FLAGS.items() if name == "ADMINISTRATOR")
HELD = 0
for _, _, held_value in LEVELS:
    HELD |= held_value


def pick_label() -> str:
    label = "SCRATCH"
    while label in {level[0] for level in LEVELS}:
        label += "-X"
    return label


def free_later_bits() -> list[int]:
    """The named bits above bit 32 that no level holds."""
    return [bit for bit in sorted(FLAGS) if bit >= LISTED_BITS and not HELD >> bit & 1]


def pick_bits() -> tuple[int, list[int]]:
    """One bit of bits 0 to 32, and an elevated and the highest free bit above.

    The manual page words a level as "X plus ..." when an earlier level's
    flags are all among its own. The bits above 32 are ones no level holds,
    so a level's flags are all among the new one's only if that level holds
    the low bit alone: no level does. One flag of 33 also keeps it from
    reading as holding every flag.
    """
    low = next(bit for bit in range(LISTED_BITS)
               if bit != ADMINISTRATOR and all(value != 1 << bit for _, _, value in LEVELS))
    free = free_later_bits()
    elevated = [bit for bit in free if FLAGS[bit][1]]
    return low, sorted({*elevated[:1], free[-1]})


LABEL = pick_label()
LOW_BIT, LATER_BITS = pick_bits()
VALUE = sum(1 << bit for bit in [LOW_BIT, *LATER_BITS])
TAIL = LEVELS[0][1].removesuffix(str(LEVELS[0][2])) + str(VALUE)
# A named bit above 32 that neither the new level nor any other sets: the
# README lists no row for it.
UNSET_BIT = next(bit for bit in free_later_bits() if bit not in LATER_BITS)
# One that Discord leaves unused, and the first past the highest it defines.
UNNAMED_BITS = [next(bit for bit in range(max(FLAGS)) if bit not in FLAGS), max(FLAGS) + 1]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def with_row(table: str, label: str, tail: str) -> str:
    """The table's text with a row added after its last one."""
    start = table.index("std::to_array<access_level>({")
    end = table.index("\n});", start)
    return f'{table[:end]}\n    {{"{label}", "{tail}"}},{table[end:]}'


def build(*targets) -> subprocess.CompletedProcess:
    return run("cmake", "--build", str(BUILD), "--target", *targets)


def last_lines(done: subprocess.CompletedProcess, count: int = 30) -> str:
    """The end of what a command wrote to either stream: make writes a
    compiler's messages to standard error, Ninja to standard output."""
    return "\n".join((done.stdout + done.stderr).splitlines()[-count:])


def first_difference(expected: str, actual: str) -> str:
    column = next((i for i, (e, a) in enumerate(zip(expected, actual)) if e != a),
                  min(len(expected), len(actual)))
    start = max(0, column - 30)
    return (f"first difference at column {column + 1}:\n"
            f"  expected ...{expected[start:column + 30]!r}\n"
            f"  actual   ...{actual[start:column + 30]!r}")


def missing_lines(expected: list[str], text: str, what: str) -> str | None:
    """None when the lines stand one after another in the text; else the
    text's lines most like them, as a diff, and where the first of those
    differs."""
    lines = text.split("\n")
    count = len(expected)
    if any(lines[i:i + count] == expected for i in range(len(lines) - count + 1)):
        return None

    def likeness(start):
        return sum(difflib.SequenceMatcher(None, e, a).ratio()
                   for e, a in zip(expected, lines[start:start + count]))

    start = max(range(len(lines)), key=likeness)
    nearest = lines[start:start + count]
    diff = difflib.unified_diff(expected, nearest, "expected", f"{what}, line {start + 1}",
                                n=1, lineterm="")
    unequal = next(((e, a) for e, a in zip(expected, nearest) if e != a), None)
    return "\n".join([f"{what} lacks the expected lines; nearest:", *diff,
                      *([first_difference(*unequal)] if unequal else [])])


def joined(items: list[str], last: str = "and") -> str:
    return items[0] if len(items) == 1 else f"{', '.join(items[:-1])} {last} {items[-1]}"


def readme_flag(bit: int) -> str:
    name, elevated = FLAGS[bit]
    return f"`{name}`" + (" \\*" if elevated else "")


def readme_row(bit: int) -> str:
    cells = ["yes" if value >> bit & 1 else "**no**" for *_, value in LEVELS]
    cells.append("yes" if VALUE >> bit & 1 else "**no**")
    return f"| {bit} | {readme_flag(bit)} | {' | '.join(cells)} |"


def filled(text: str) -> list[str]:
    """The manual page's source fills its prose into lines of 78 columns."""
    return textwrap.wrap(text, 78, break_long_words=False, break_on_hyphens=False)


class NewLevel(unittest.TestCase):
    tails = ""  # the copy's link_tails.txt without the new level

    @classmethod
    def setUpClass(cls):
        if hasattr(os, "nice"):
            os.nice(10)  # the end-to-end tests beside it time real seconds
        shutil.rmtree(WORK, ignore_errors=True)
        COPY.mkdir(parents=True)
        for name in TREE:
            copy = shutil.copytree if (SOURCE / name).is_dir() else shutil.copy2
            copy(SOURCE / name, COPY / name)
        TABLE.write_text(with_row(TABLE.read_text(encoding="utf-8"), LABEL, TAIL), encoding="utf-8")
        cls.tails = COPY_TAILS.read_text(encoding="utf-8")
        COPY_TAILS.write_text(f"{cls.tails}{LABEL}\t{TAIL}\n", encoding="utf-8")
        configured = run("cmake", "-S", str(COPY), "-B", str(BUILD), "-DTORVIKAN_SKIP_TESTS=e2e",
                         *CMAKE_ARGUMENTS)
        if configured.returncode != 0:
            raise AssertionError(f"configuring the copy failed:\n{last_lines(configured)}")
        built = build("torvikan")
        if built.returncode != 0:
            raise AssertionError(f"a row for {LABEL} does not build:\n{last_lines(built)}")

    def program(self, name: str) -> str:
        return str(BUILD / name)

    def tables(self, *options) -> subprocess.CompletedProcess:
        """The copy's permission_tables.py run with the options."""
        return run(sys.executable, str(TABLES_SCRIPT), *options)

    def printed(self, form: str) -> str:
        done = self.tables(form)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def assert_has_lines(self, text: str, expected: list[str], what: str):
        difference = missing_lines(expected, text, what)
        if difference:
            self.fail(difference)

    def test_the_prompt_names_the_new_level_and_it_answers_with_its_link(self):
        done = subprocess.run([self.program("torvikan")], input=f"42\n{LABEL}\n".encode(),
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr)
        prompt = fixture("level_prompt.txt").removesuffix(": ")
        answer = (fixture("id_prompt.txt") + f"{prompt}/{LABEL}: " + fixture("link_head.txt") +
                  f"42{TAIL}")
        self.assert_has_lines(done.stdout.decode("utf-8", "replace"), [answer], "the output")

    def test_the_readme_table_has_its_column_and_rows(self):
        readme = self.printed("--readme")
        labels = [label for label, *_ in LEVELS] + [LABEL]
        header = "| bit | flag | " + " | ".join(f"`{label}`" for label in labels) + " |"
        self.assert_has_lines(readme, [header], "the README table")
        withheld = next(bit for bit in reversed(range(LISTED_BITS)) if bit != LOW_BIT)
        for bit in [LOW_BIT, withheld, *LATER_BITS]:
            with self.subTest(bit=bit):
                self.assert_has_lines(readme, [readme_row(bit)], "the README table")
        values = " | ".join(str(value) for *_, value in [*LEVELS, (VALUE,)])
        self.assert_has_lines(readme, [f"| | permission value | {values} |"], "the README table")
        self.assertNotIn(f"\n| {UNSET_BIT} |", readme, "a row for a flag that no level sets")
        # The paragraph under the table is filled into lines: read it as one.
        self.assertIn(f"`{LABEL}` sets those in the table's rows past bit 32", " ".join(readme.split()),
                      "the README's words on the flags above bit 32")

    def test_the_manual_page_has_its_entry(self):
        manual = self.printed("--man")
        # ADMINISTRATOR first, the others by bit
        withheld = [FLAGS[ADMINISTRATOR][0]] + [FLAGS[bit][0] for bit in range(LISTED_BITS)
                                               if bit not in (LOW_BIT, ADMINISTRATOR)]
        later = joined([FLAGS[bit][0] for bit in LATER_BITS])
        entry = [".TP", ".B " + LABEL.replace("-", "\\-"),
                 f"permission value {VALUE}: 1 of the {LISTED_BITS} flags in bits 0 to 32.",
                 "It does", ".I not", *filled(f"grant {joined(withheld, 'or')}."),
                 *filled(f"Above bit 32 it grants {later}.")]
        self.assert_has_lines(manual, entry, "the manual page's entries")

    def test_the_check_fails_until_write_pastes_both_tables(self):
        stale = self.tables()
        self.assertEqual(stale.returncode, 1, "the copies without the new level pass the check")
        self.assertIn(f"python3 {TABLES_SCRIPT.resolve()} --write", stale.stdout,
                      "the command that pastes the tables")
        originals = {path: (COPY / path.relative_to(ROOT)).read_text(encoding="utf-8")
                     for path, *_ in COPIES}
        written = self.tables("--write")
        self.assertEqual(written.returncode, 0, written.stdout + written.stderr)
        for path, form, begin, end in COPIES:
            with self.subTest(path=path.name):
                text = (COPY / path.relative_to(ROOT)).read_text(encoding="utf-8")
                self.assertEqual(text.split(begin)[0], originals[path].split(begin)[0])
                self.assertEqual(text.split(end)[1], originals[path].split(end)[1])
                self.assertEqual(text.split(begin)[1].split(end)[0], self.printed(form))
        checked = self.tables()
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_a_bit_without_a_flag_name_fails_the_tables_naming_it(self):
        readme = (COPY / "README.md").read_bytes()
        try:
            for bit in UNNAMED_BITS:
                value = (1 << LOW_BIT) | (1 << bit)
                tail = TAIL.removesuffix(str(VALUE)) + str(value)
                COPY_TAILS.write_text(f"{self.tails}{LABEL}\t{tail}\n", encoding="utf-8")
                for options in [[], ["--write"], ["--readme"], ["--man"]]:
                    with self.subTest(bit=bit, options=options):
                        done = self.tables(*options)
                        self.assertEqual(done.returncode, 1, done.stdout)
                        self.assertIn(f"{LABEL}'s permission value {value} sets bit {bit},",
                                      done.stderr)
                        self.assertEqual((COPY / "README.md").read_bytes(), readme)
        finally:
            COPY_TAILS.write_text(f"{self.tails}{LABEL}\t{TAIL}\n", encoding="utf-8")

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
