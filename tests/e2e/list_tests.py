"""Prints the id of every end-to-end test, one a line, as unittest's own
discovery finds them in this folder: MODULE.CLASS.METHOD, which is also what
`python3 -m unittest` takes to run one.

usage: list_tests.py
"""

import sys
import unittest
from pathlib import Path


def test_ids(suite: unittest.TestSuite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from test_ids(item)
        else:
            yield item.id()


def main() -> int:
    loader = unittest.TestLoader()
    here = str(Path(__file__).resolve().parent)
    suite = loader.discover(here, pattern="test_*.py", top_level_dir=here)
    if loader.errors:
        # A module that does not import would otherwise show up as one
        # "_FailedTest" in place of its tests.
        for error in loader.errors:
            print(error, file=sys.stderr)
        return 1
    for test_id in test_ids(suite):
        print(test_id)
    return 0


if __name__ == "__main__":
    sys.exit(main())
