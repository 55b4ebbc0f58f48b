"""Fails when a document names something the tree does not have: a preset,
a file or folder of the tree, a build folder that no preset or script
makes, a step of .ci/run, a link to a file, a release of another version
than the project's (CMakeLists.txt's): a download or a tag named for it
and, in a changelog, the newest entry (CHANGELOG.md has none before the
first release); or a home other than the project's (its HOMEPAGE_URL): a
GitHub repository named torvikan, or a winget identifier. It fails too on a command that uses a shell variable it does
not set itself, as each block of commands and each command in the text must
do what it says when pasted alone into a new shell. Each stale name is
printed with its document and line.

A path component in capitals (TARGET, NAME, VERSION, PRESET) stands for any
name. Build folders are checked down to the folder a preset makes.

usage: check_names.py SOURCE_DIR DOCUMENT...
"""

import json
import os
import re
import sys
from pathlib import Path

TREE_PATH = re.compile(
    r"(?<![\w./$-])((?:src|tests|docs|cmake|packaging|bench|\.ci|\.github)/[\w.*/-]*[\w*/])")
BUILD_PATH = re.compile(r"(?<![\w./$-])(build/[\w.*/-]*\w)")
PRESET = re.compile(r"(cmake --workflow|cmake --build|ctest|cmake)(?: [^`\n&;]*?)? --preset[ =]([\w-]+)")
NAMED_PRESET = re.compile(r"`([\w-]+)` (preset|workflow)")
CI_STEPS = re.compile(r"\.ci/run((?: [a-z][\w-]*)+)")
CI_STEP_ABOUT = re.compile(r"^([\w-]+):.*##", re.MULTILINE)
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
PLACEHOLDER = re.compile(r"\b[A-Z][A-Z0-9_]+\b")
PROJECT_VERSION = re.compile(r"^ *VERSION (\d+\.\d+\.\d+)$", re.MULTILINE)
PROJECT_HOME = re.compile(r'^ *HOMEPAGE_URL "https://github\.com/([\w.-]+/[\w.-]+)"$', re.MULTILINE)
# The project's repository as a document names it, and winget's identifier
# for it, which is the owner's.
HOME = re.compile(r"(?:github\.com/|--repo )([\w.-]+/torvikan)\b")
WINGET_IDENTIFIER = re.compile(r"(?<![\w./-])([\w-]+)\.torvikan\b")
# Commands: a fenced block of shell commands, or a command in the text.
COMMANDS = re.compile(r"^```(?:sh|bash|console)\n(.*?)^```$|(?<!`)`([^`]+)`(?!`)", re.MULTILINE | re.DOTALL)
USED_VARIABLE = re.compile(r"\$\{?([A-Za-z_]\w*)")
SET_VARIABLE = re.compile(r"(?:^|[\s;&|(])(?:([A-Za-z_]\w*)=|for ([A-Za-z_]\w*) in )")
# What every shell has set before the first command.
ENVIRONMENT = {"HOME", "USER", "PATH", "PWD"}
# A release by its version: a download (torvikan-1.0.0.tar.gz,
# torvikan_1.0.0_amd64.deb), "torvikan 1.0.0", or a tag (v1.0.0).
RELEASE = re.compile(r"(?:\btorvikan[-_ ]|(?<![\w/.-])v)(\d+\.\d+\.\d+)")
# A changelog's entries, newest first: "## [1.0.0] - DATE" in CHANGELOG.md,
# "torvikan (1.0.0) unstable; ..." in Debian's. The older ones are history.
# Until the first release, CHANGELOG.md has only its Unreleased section.
UNRELEASED = "\n## [Unreleased]\n"
CHANGELOGS = ("CHANGELOG.md", "changelog.in")
ENTRY = re.compile(r"^(?:## \[|torvikan \()(\d+\.\d+\.\d+)[\])]", re.MULTILINE)


def presets(source: Path) -> dict:
    """The preset names of each kind, and the build folders they and
    packaging/dist make."""
    data = json.loads((source / "CMakePresets.json").read_text(encoding="utf-8"))
    kinds = {kind: {p["name"] for p in data.get(kind + "Presets", [])}
             for kind in ("configure", "build", "test", "workflow")}
    by_name = {p["name"]: p for p in data["configurePresets"]}

    def binary_dir(preset: dict) -> str:
        """The preset's own binaryDir, or the first that it inherits."""
        if "binaryDir" in preset:
            return preset["binaryDir"]
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            if found := binary_dir(by_name[parent]):
                return found
        return ""

    kinds["folders"] = {
        binary_dir(p).replace("${sourceDir}/", "").replace("${presetName}", p["name"])
        for p in data["configurePresets"] if not p.get("hidden")}
    # packaging/dist builds each of its targets in build/dist/TARGET.
    targets = re.search(r"^targets=\(([^)]*)\)", (source / "packaging/dist").read_text(encoding="utf-8"),
                        re.MULTILINE)
    kinds["folders"] |= {f"build/dist/{target}" for target in targets.group(1).split()}
    return kinds


def as_pattern(name: str) -> re.Pattern:
    """A name as written in a document, its placeholders matching anything."""
    pieces = PLACEHOLDER.split(name)
    return re.compile("[^/]+".join(re.escape(piece) for piece in pieces) + "$")


def matches(written: list, real: list) -> bool:
    return len(written) == len(real) and all(
        as_pattern(w).match(r) for w, r in zip(written, real))


def exists(source: Path, path: str) -> bool:
    """A tree path, with placeholders and globs matching any name."""
    parts = [p for p in path.rstrip("/").split("/") if p]
    candidates = [source]
    for part in parts:
        glob = PLACEHOLDER.sub("*", part)
        candidates = [found for folder in candidates for found in folder.glob(glob)]
    return bool(candidates)


def build_folder_known(path: str, folders: set, scripts: str) -> bool:
    """A build path lies in a folder a preset makes, or in one a script or
    the document's own commands make (build/ci, build/wine-console)."""
    parts = path.rstrip("/").split("/")
    for folder in folders:
        made = folder.split("/")
        depth = min(len(made), len(parts))
        if matches(parts[:depth], made[:depth]):
            return True
    if any(folder.split("/")[1] == parts[1] for folder in folders):
        return False  # under a preset's parent folder, but none of its presets'
    return f"build/{parts[1]}" in scripts


def stale_versions(document: Path, text: str, version: str):
    if document.name in CHANGELOGS:
        newest = ENTRY.search(text)
        if not newest:
            if not (document.name == "CHANGELOG.md" and UNRELEASED in text):
                yield f"{document.name}: no entry; the newest should be for {version}"
        elif newest.group(1) != version:
            yield (f"{document.name}:{text.count(chr(10), 0, newest.start()) + 1}: the newest entry is for "
                   f"{newest.group(1)}, not for {version}, the project's version")
        return
    for number, line in enumerate(text.splitlines(), 1):
        for found in RELEASE.finditer(line):
            if found.group(1) != version:
                yield f"{document.name}:{number}: {found.group(0)} is not of {version}, the project's version"


def stale_homes(text: str, home: str):
    owner = home.split("/")[0]
    for number, line in enumerate(text.splitlines(), 1):
        for found in HOME.findall(line):
            if found != home:
                yield f"{number}: {found} is not the project's home, {home}"
        for found in WINGET_IDENTIFIER.findall(line):
            if found != owner:
                yield f"{number}: {found}.torvikan is not winget's identifier for {home}, {owner}.torvikan"


def commands_not_alone(text: str):
    """Each block of commands, or command in the text, that uses a variable
    it does not set."""
    for found in COMMANDS.finditer(text):
        commands = found.group(1) or found.group(2)
        unset = set(USED_VARIABLE.findall(commands)) - ENVIRONMENT - {
            name for pair in SET_VARIABLE.findall(commands) for name in pair if name}
        if unset:
            number = text.count("\n", 0, found.start()) + 1
            yield f"{number}: a command that needs {', '.join(sorted('$' + n for n in unset))} set before it"


def stale_names(source: Path, document: Path, known: dict, steps: set, scripts: str, version: str,
                home: str):
    text = document.read_text(encoding="utf-8")
    yield from stale_versions(document, text, version)
    for problem in [*stale_homes(text, home), *commands_not_alone(text)]:
        yield f"{document.name}:{problem}"
    scripts += "".join(line for line in text.splitlines() if "mkdir" in line)
    for number, line in enumerate(text.splitlines(), 1):
        def stale(what):
            return f"{document.name}:{number}: {what}"
        for path in TREE_PATH.findall(line):
            if not exists(source, path):
                yield stale(f"no such file or folder: {path}")
        for path in BUILD_PATH.findall(line):
            if not build_folder_known(path, known["folders"], scripts):
                yield stale(f"no preset or script makes {path}")
        for command, name in PRESET.findall(line):
            kind = {"cmake --workflow": "workflow", "cmake --build": "build",
                    "ctest": "test", "cmake": "configure"}[command]
            if name not in known[kind]:
                yield stale(f"no {kind} preset {name}")
        for name, kind in NAMED_PRESET.findall(line):
            names = known["configure" if kind == "preset" else "workflow"]
            if not any(as_pattern(name).match(known_name) for known_name in names):
                yield stale(f"no {kind} {name}")
        for names in CI_STEPS.findall(line):
            for step in names.split():
                if step not in steps:
                    yield stale(f".ci/run has no step {step}")
        for target in LINK.findall(line):
            if "://" not in target and not (document.parent / target).exists():
                yield stale(f"a link to nothing: {target}")


def sources(source: Path):
    """The tree's own files: not what builds make, nor git's."""
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [name for name in subfolders
                         if not (folder == str(source) and name in ("build", "dist", ".git"))]
        yield from (Path(folder) / name for name in files)


def main() -> int:
    source = Path(sys.argv[1])
    documents = [Path(name) for name in sys.argv[2:]]
    known = presets(source)
    steps = set(CI_STEP_ABOUT.findall((source / ".ci/steps.mk").read_text(encoding="utf-8")))
    project = (source / "CMakeLists.txt").read_text(encoding="utf-8")
    version = PROJECT_VERSION.search(project).group(1)
    home = PROJECT_HOME.search(project).group(1)
    scripts = "\n".join(path.read_text(encoding="utf-8", errors="replace")
                        for path in sources(source) if path.suffix != ".md")
    found = [line for document in documents
             for line in stale_names(source, document, known, steps, scripts, version, home)]
    for line in found:
        print(line)
    print(f"{len(found)} stale names in {len(documents)} documents")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
