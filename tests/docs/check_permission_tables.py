"""Fails when the README's table of what each level grants, or the manual
page's ACCESS LEVELS entries, differ from what the program's level table
gives: each copy sits between its markers and is what
`permission_table --readme` or `--man` prints.

usage: check_permission_tables.py PERMISSION_TABLE_PROGRAM README MANUAL_PAGE
"""

import difflib
import subprocess
import sys

# file's role, the program's option, the markers around the copy
COPIES = [
    ("README", "--readme",
     "<!-- permission table: printed by docs/permission_table.cpp -->\n",
     "<!-- end of permission table -->\n"),
    ("manual page", "--man",
     '.\\" permission table: printed by docs/permission_table.cpp --man\n',
     '.\\" end of permission table\n'),
]


def check(program: str, path: str, option: str, begin: str, end: str) -> bool:
    expected = subprocess.run([program, option], check=True, capture_output=True,
                              text=True).stdout
    with open(path, encoding="utf-8") as file:
        text = file.read()
    if text.count(begin) != 1 or text.count(end) != 1:
        print(f"{path}: wants each of the permission table's markers once:\n{begin}{end}")
        return False
    found = text.split(begin, 1)[1].split(end, 1)[0]
    if found == expected:
        return True
    diff = difflib.unified_diff(found.splitlines(keepends=True),
                                expected.splitlines(keepends=True), path, f"{program} {option}")
    print(f"{path}: the permission table is out of date:\n{''.join(diff)}\n"
          f"replace what is between its markers with the output of: permission_table {option}")
    return False


def main() -> int:
    program, readme, manual = sys.argv[1:]
    files = {"README": readme, "manual page": manual}
    results = [check(program, files[role], option, begin, end)
               for role, option, begin, end in COPIES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
