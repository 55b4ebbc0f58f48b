"""Checks the GitHub Actions workflow, which cannot run here: it parses as
YAML, every job runs steps, and every `cmake`/`ctest` command in it names a
preset of the right kind that CMakePresets.json defines. Prints one line per
fault and exits with status 1.

usage: check_workflow.py WORKFLOW.yml CMakePresets.json
"""

import json
import re
import shlex
import sys

import yaml


def preset_kind(words: list) -> str:
    """Which kind of preset a cmake or ctest command line takes."""
    if words[0] == "ctest":
        return "testPresets"
    if "--workflow" in words:
        return "workflowPresets"
    if "--build" in words:
        return "buildPresets"
    return "configurePresets"


def named_presets(command: str):
    """(kind, name) for each cmake or ctest command in a step's `run`."""
    for line in re.split(r"&&|;|\n", command):
        words = shlex.split(line, posix=False)
        if not words or words[0] not in ("cmake", "ctest"):
            continue
        for at, word in enumerate(words):
            if word.startswith("--preset="):
                yield preset_kind(words), word.split("=", 1)[1]
            elif word == "--preset" and at + 1 < len(words):
                yield preset_kind(words), words[at + 1]


def main() -> int:
    workflow_path, presets_path = sys.argv[1], sys.argv[2]
    with open(workflow_path, encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    with open(presets_path, encoding="utf-8") as file:
        presets = json.load(file)
    defined = {kind: {preset["name"] for preset in presets.get(kind, [])}
               for kind in ("configurePresets", "buildPresets", "testPresets", "workflowPresets")}

    faults = []
    jobs = workflow.get("jobs") or {}
    if not jobs:
        faults.append("no jobs")
    for job_name, job in jobs.items():
        steps = job.get("steps") or []
        if not steps:
            faults.append(f"job {job_name}: no steps")
        for step in steps:
            for kind, name in named_presets(step.get("run", "")):
                if name not in defined[kind]:
                    faults.append(f"job {job_name}: no {kind[:-1]} named {name!r} "
                                  f"in {presets_path}")
    for fault in faults:
        print(f"{workflow_path}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
