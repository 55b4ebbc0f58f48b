"""Fails when the program's objects call a C library function that Linux has
and macOS or the BSDs lack: every undefined symbol `nm -u` lists is looked
up in the deny list (linux_only_calls.txt beside this script), with glibc's
symbol version (`name@GLIBC_2.17`) and Mach-O's leading underscore taken off.
Prints one line per call found and exits with status 1.

usage: check_libc_calls.py [--nm NM] OBJECT_OR_ARCHIVE...
"""

import argparse
import subprocess
import sys
from pathlib import Path

DENY_LIST = Path(__file__).resolve().parent / "linux_only_calls.txt"


def denied_names() -> set:
    names = set()
    for line in DENY_LIST.read_text(encoding="utf-8").splitlines():
        name = line.split("#", 1)[0].strip()
        if name:
            names.add(name)
    return names


def undefined_symbols(nm: str, path: str):
    """(member, name) for each undefined symbol of an object or archive."""
    listing = subprocess.run([nm, "-u", path], capture_output=True, text=True, check=True).stdout
    member = path
    for line in listing.splitlines():
        line = line.strip()
        if not line:
            continue
        if line.endswith(":"):  # the member of an archive that follows
            member = line[:-1]
            continue
        name = line.split()[-1].split("@", 1)[0]
        yield member, name


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()

    denied = denied_names()
    found = 0
    for path in arguments.files:
        for member, name in undefined_symbols(arguments.nm, path):
            bare = name[1:] if name.startswith("_") and name[1:] in denied else name
            if bare in denied:
                print(f"{member}: uses {bare}, which macOS or the BSDs lack "
                      f"(see {DENY_LIST.name})")
                found += 1
    if found:
        print(f"{found} Linux-only call(s) found", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
