"""Fails when the README's table of what each level grants differs from what
the program's level table gives.

usage: check_readme_table.py PERMISSION_TABLE_PROGRAM README
"""

import subprocess
import sys

BEGIN = "<!-- permission table: printed by docs/permission_table.cpp -->\n"
END = "<!-- end of permission table -->\n"


def main() -> int:
    program, readme = sys.argv[1], sys.argv[2]
    expected = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    if BEGIN not in text or END not in text:
        print(f"{readme}: the permission table's markers are missing")
        return 1
    found = text.split(BEGIN, 1)[1].split(END, 1)[0]
    if found != expected:
        print(f"{readme}: the permission table is out of date; replace it with:\n\n{expected}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
