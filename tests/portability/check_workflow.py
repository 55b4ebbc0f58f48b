"""Checks the GitHub Actions workflows, which cannot run here, for what
actionlint does not know: each parses as YAML, every job runs steps, every
`cmake`/`ctest` command names a preset of the right kind that
CMakePresets.json defines, and permissions are least privilege: the workflow
sets `permissions:` at its top and grants no write there, so only the jobs
that need to write say so. Each script given after --scripts must name only
configure presets that exist. Prints one line per fault and exits with status 1.

usage: check_workflow.py CMakePresets.json WORKFLOW.yml... [--scripts SCRIPT...]
"""

import json
import re
import shlex
import sys

import yaml

KINDS = ("configurePresets", "buildPresets", "testPresets", "workflowPresets")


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
        # Other commands are not read: a `;` in their quotes splits them.
        if not re.match(r"\s*(cmake|ctest)\s", line):
            continue
        words = shlex.split(line, posix=False)
        for at, word in enumerate(words):
            if word.startswith("--preset="):
                yield preset_kind(words), word.split("=", 1)[1]
            elif word == "--preset" and at + 1 < len(words):
                yield preset_kind(words), words[at + 1]


def writes(permissions) -> list:
    """The scopes a `permissions:` value grants write to."""
    if isinstance(permissions, str):
        return ["everything"] if permissions == "write-all" else []
    return sorted(scope for scope, level in (permissions or {}).items() if level == "write")


def check_workflow(path: str, defined: dict) -> list:
    with open(path, encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    faults = []
    if "permissions" not in workflow:
        faults.append("no top-level permissions: every job would get the token's defaults")
    elif writes(workflow["permissions"]):
        faults.append(f"the top-level permissions grant write to {', '.join(writes(workflow['permissions']))}; "
                      "grant it in the jobs that need it")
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
                    faults.append(f"job {job_name}: no {kind[:-1]} named {name!r}")
    return faults


def check_script(path: str, defined: dict) -> list:
    """A script names its presets as `--preset NAME`, or as the values of its
    preset_of table."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    names = set(re.findall(r"--preset[ =]([\w-]+)", text))
    for table in re.findall(r"preset_of=\(([^)]*)\)", text):
        names |= set(re.findall(r"\]=([\w-]+)", table))
    faults = [] if names else ["names no preset"]
    faults += [f"no configurePreset named {name!r}" for name in sorted(names)
               if name not in defined["configurePresets"]]
    return faults


def main() -> int:
    arguments = sys.argv[1:]
    scripts = []
    if "--scripts" in arguments:
        at = arguments.index("--scripts")
        arguments, scripts = arguments[:at], arguments[at + 1:]
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    presets_path, workflows = arguments[0], arguments[1:]
    with open(presets_path, encoding="utf-8") as file:
        presets = json.load(file)
    defined = {kind: {preset["name"] for preset in presets.get(kind, [])} for kind in KINDS}

    faults = [f"{path}: {fault}" for path in workflows for fault in check_workflow(path, defined)]
    faults += [f"{path}: {fault}" for path in scripts for fault in check_script(path, defined)]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
