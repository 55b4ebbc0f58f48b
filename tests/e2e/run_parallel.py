"""Runs end-to-end tests side by side, each in a process of its own, so that
their real countdowns overlap, as CTest runs them. Prints each
test's outcome, the output of those that failed, and a closing
"N passed, N failed, N skipped" line; exits 1 when any failed.

usage: run_parallel.py [--jobs N] [--label WORD] NAME...   (modules, classes or test ids)
"""

import argparse
import re
import subprocess
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor

from list_tests import test_ids


def run_one(test_id: str):
    done = subprocess.run([sys.executable, "-m", "unittest", "-v", test_id],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if done.returncode != 0:
        return "failed", done.stderr
    if re.search(r"^OK \(skipped=\d+\)$", done.stderr, re.MULTILINE):
        return "skipped", done.stderr
    return "passed", done.stderr


def skip_reason(outcome: str, output: str) -> str:
    """': REASON' for a skipped test, as unittest -v words it, else ''."""
    found = re.search(r"\.\.\. skipped (['\"])(.*)\1$", output, re.MULTILINE)
    return f": {found.group(2)}" if outcome == "skipped" and found else ""


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--label", default="", help="a word to put before the closing line")
    parser.add_argument("names", nargs="+")
    arguments = parser.parse_args()
    ids = [i for name in arguments.names
           for i in test_ids(unittest.defaultTestLoader.loadTestsFromName(name))]
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    with ThreadPoolExecutor(arguments.jobs) as pool:
        for test_id, (outcome, output) in zip(ids, pool.map(run_one, ids)):
            counts[outcome] += 1
            print(f"{outcome:8} {test_id}{skip_reason(outcome, output)}", flush=True)
            if outcome == "failed":
                print(output, flush=True)
    label = f"{arguments.label}: " if arguments.label else ""
    print(label + ", ".join(f"{count} {outcome}" for outcome, count in counts.items()))
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
