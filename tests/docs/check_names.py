"""Fails when a document names something the tree does not have: a preset, a
file or folder of the tree (under its folders, or at its root, such as
HACKING.md or .gitattributes), a build folder that no preset or script
makes, a step of .ci/run, a link to a file or to a heading (#anchor) that is
not there, a release of another version than the project's
(CMakeLists.txt's): a download, a tag or a "version `1.0.0`" named for it
and, in a changelog, the newest entry (CHANGELOG.md has none before the
first release); or a home other than the project's (its HOMEPAGE_URL): a
GitHub repository named torvikan, or a winget identifier. It fails too on a
command that uses a shell variable it does not set itself, as each block of
shell commands (fenced as sh, bash, shell, console or untagged) and each
command in the text must do what it says when pasted alone into a new shell.
Each stale name is printed with its document and line.

A command may go on over lines: after a backslash at a line's end, or in
the text, where a command in backticks wraps. A path component in capitals
(TARGET, NAME, VERSION, PRESET) stands for any name. Build folders are
checked down to the folder a preset makes.

usage: check_names.py SOURCE_DIR DOCUMENT...
"""

import functools
import json
import os
import re
import sys
from pathlib import Path

TREE_PATH = re.compile(
    r"(?<![\w./$-])((?:src|tests|docs|cmake|packaging|bench|\.ci|\.github)/[\w.*/-]*[\w*/])")
# A file at the tree's root: a name in capitals with an extension, or one
# of git's or clang's dotfiles.
ROOT_FILE = re.compile(r"(?<![\w./$-])([A-Z][A-Za-z0-9]*(?:[-_][A-Za-z0-9]+)*\.(?:md|txt|json|cff|toml|ya?ml)"
                       r"|\.(?:git|clang)[\w-]*)(?![\w/-])")
BUILD_PATH = re.compile(r"(?<![\w./$-])(build/[\w.*/-]*\w)")
PRESET = re.compile(r"(cmake --workflow|cmake --build|ctest|cmake)(?: [^`\n&;]*?)? --preset[ =]([\w-]+)")
NAMED_PRESET = re.compile(r"`([\w-]+)`\s+(preset|workflow)")
CI_STEPS = re.compile(r"\.ci/run((?: [a-z][\w-]*)+)")
CI_STEP_ABOUT = re.compile(r"^([\w-]+):.*##", re.MULTILINE)
# A link's target: a file, a heading's anchor in it, or both.
LINK = re.compile(r"\]\(([^)#\s]*)(?:#([^)\s]*))?\)")
HEADING = re.compile(r"^#{1,6}[ \t]+(.*?)[ \t#]*$", re.MULTILINE)
PLACEHOLDER = re.compile(r"\b[A-Z][A-Z0-9_]+\b")
PROJECT_VERSION = re.compile(r"^ *VERSION (\d+\.\d+\.\d+)$", re.MULTILINE)
PROJECT_HOME = re.compile(r'^ *HOMEPAGE_URL "https://github\.com/([\w.-]+/[\w.-]+)"$', re.MULTILINE)
# The project's repository as a document names it, and winget's identifier
# for it, which is the owner's.
HOME = re.compile(r"(?:github\.com/|--repo )([\w.-]+/torvikan)\b")
WINGET_IDENTIFIER = re.compile(r"(?<![\w./-])([\w-]+)\.torvikan\b")
# A fenced block's opening or closing line, with the block's tag; and a
# command in the text: in backticks, within a paragraph.
FENCE = re.compile(r"^```[ \t]*([\w+-]*).*$", re.MULTILINE)
SHELL_TAGS = {"sh", "bash", "shell", "console", ""}
INLINE_CODE = re.compile(r"(?<!`)`((?:[^`\n]|\n(?![ \t]*\n))+)`(?!`)")
USED_VARIABLE = re.compile(r"\$\{?([A-Za-z_]\w*)")
SET_VARIABLE = re.compile(r"(?:^|[\s;&|(])(?:([A-Za-z_]\w*)=|for ([A-Za-z_]\w*) in )")
# What every shell has set before the first command.
ENVIRONMENT = {"HOME", "USER", "PATH", "PWD"}
# A release by its version: a download (torvikan-1.0.0.tar.gz,
# torvikan_1.0.0_amd64.deb), "torvikan 1.0.0", "version `1.0.0`", or a tag
# (v1.0.0).
RELEASE = re.compile(r"(?:\btorvikan[-_ ]|(?<![\w/.-])v|\bversion\s+`?)(\d+\.\d+\.\d+)")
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


def line_of(text: str, offset: int) -> int:
    return text.count("\n", 0, offset) + 1


def fenced_blocks(text: str) -> list:
    """Each fenced block: its tag, and where it starts and ends, from its
    opening line to its closing one. Only a bare ``` closes a block."""
    blocks, opening = [], None
    for fence in FENCE.finditer(text):
        if opening is None:
            opening = fence
        elif fence.group(0).rstrip() == "```":
            blocks.append((opening.group(1), opening.start(), fence.end()))
            opening = None
    return blocks


def blanked(text: str, spans) -> str:
    """The text with the characters of each (start, end) span but its line
    ends made spaces: the rest keeps its offsets and lines."""
    chars = list(text)
    for start, end in spans:
        chars[start:end] = re.sub(r"[^\n]", " ", text[start:end])
    return "".join(chars)


def prose(text: str) -> str:
    """The text outside its fenced blocks."""
    return blanked(text, [(start, end) for _, start, end in fenced_blocks(text)])


def joined(text: str) -> str:
    """The text with each line that a command goes on from (after a
    backslash at its end, or within a command in backticks) joined to the
    next by spaces, at the same offsets."""
    chars = list(text)
    for found in re.finditer(r"\\\n", text):
        chars[found.start():found.end()] = "  "
    for found in INLINE_CODE.finditer(prose(text)):
        chars[found.start():found.end()] = found.group(0).replace("\n", " ")
    return "".join(chars)


@functools.cache
def anchors(path: Path) -> set:
    """The anchors of a Markdown file's headings, as GitHub makes them: in
    lower case, without punctuation, spaces made hyphens, and a heading's
    second and later namesakes numbered -1, -2."""
    found, seen = set(), {}
    for heading in HEADING.findall(prose(path.read_text(encoding="utf-8"))):
        words = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
        anchor = re.sub(r"[^\w\- ]", "", words.lower()).replace(" ", "-")
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        found.add(anchor if count == 0 else f"{anchor}-{count}")
    return found


def stale_versions(document: Path, text: str, version: str):
    if document.name in CHANGELOGS:
        newest = ENTRY.search(text)
        if not newest:
            if not (document.name == "CHANGELOG.md" and UNRELEASED in text):
                yield f"{document.name}: no entry; the newest should be for {version}"
        elif newest.group(1) != version:
            yield (f"{document.name}:{line_of(text, newest.start())}: the newest entry is for "
                   f"{newest.group(1)}, not for {version}, the project's version")
        return
    for found in RELEASE.finditer(joined(text)):
        if found.group(1) != version:
            named = " ".join(found.group(0).replace("`", "").split())
            yield (f"{document.name}:{line_of(text, found.start())}: {named} is not of {version}, "
                   "the project's version")


def stale_homes(text: str, home: str):
    owner = home.split("/")[0]
    lines = joined(text)
    for found in HOME.finditer(lines):
        if found.group(1) != home:
            yield f"{line_of(text, found.start())}: {found.group(1)} is not the project's home, {home}"
    for found in WINGET_IDENTIFIER.finditer(lines):
        if found.group(1) != owner:
            yield (f"{line_of(text, found.start())}: {found.group(1)}.torvikan is not winget's identifier "
                   f"for {home}, {owner}.torvikan")


def shell_blocks(text: str):
    """Each fenced block of shell commands: where it starts, and its
    commands."""
    for tag, start, end in fenced_blocks(text):
        if tag in SHELL_TAGS:
            yield start, text[start:end].split("\n", 1)[1].rsplit("\n", 1)[0] + "\n"


def commands(text: str):
    """Each block of shell commands and each command in the text, with
    where it starts."""
    yield from shell_blocks(text)
    for found in INLINE_CODE.finditer(prose(text)):
        yield found.start(), found.group(1)


def commands_not_alone(text: str):
    """Each block of commands, or command in the text, that uses a variable
    it does not set."""
    for start, command in commands(text):
        unset = set(USED_VARIABLE.findall(command)) - ENVIRONMENT - {
            name for pair in SET_VARIABLE.findall(command) for name in pair if name}
        if unset:
            needed = ", ".join(sorted("$" + name for name in unset))
            yield f"{line_of(text, start)}: a command that needs {needed} set before it"


def stale_commands(text: str, known: dict, steps: set):
    """The presets and CI steps that the commands name, which may go on
    over lines, and the presets that the text names."""
    lines = joined(text)
    for found in PRESET.finditer(lines):
        command, name = found.groups()
        kind = {"cmake --workflow": "workflow", "cmake --build": "build",
                "ctest": "test", "cmake": "configure"}[command]
        if name not in known[kind]:
            yield line_of(text, found.start()), f"no {kind} preset {name}"
    for found in NAMED_PRESET.finditer(lines):
        name, kind = found.groups()
        names = known["configure" if kind == "preset" else "workflow"]
        if not any(as_pattern(name).match(known_name) for known_name in names):
            yield line_of(text, found.start()), f"no {kind} {name}"
    for found in CI_STEPS.finditer(lines):
        for step in found.group(1).split():
            if step not in steps:
                yield line_of(text, found.start()), f".ci/run has no step {step}"


def dead_link(document: Path, path: str, anchor) -> str:
    """What is missing where a link points, or nothing: the file, or in a
    Markdown file the heading that the anchor names."""
    target = document.parent / path if path else document
    if not target.exists():
        return f"a link to nothing: {path}"
    if anchor is not None and target.suffix == ".md" and anchor not in anchors(target):
        return f"a link to no heading: {path}#{anchor}, which no heading of {target.name} gives"
    return ""


def stale_names(source: Path, document: Path, known: dict, steps: set, scripts: str, version: str,
                home: str):
    text = document.read_text(encoding="utf-8")
    yield from stale_versions(document, text, version)
    for problem in [*stale_homes(text, home), *commands_not_alone(text)]:
        yield f"{document.name}:{problem}"
    for number, problem in stale_commands(text, known, steps):
        yield f"{document.name}:{number}: {problem}"
    scripts += "".join(line for line in text.splitlines() if "mkdir" in line)
    for number, line in enumerate(text.splitlines(), 1):
        def stale(what):
            return f"{document.name}:{number}: {what}"
        for path in TREE_PATH.findall(line):
            if not exists(source, path):
                yield stale(f"no such file or folder: {path}")
        for name in ROOT_FILE.findall(line):  # in capitals, and no placeholder
            if not (source / name).exists():
                yield stale(f"no such file at the tree's root: {name}")
        for path in BUILD_PATH.findall(line):
            if not build_folder_known(path, known["folders"], scripts):
                yield stale(f"no preset or script makes {path}")
        for path, anchor in LINK.findall(line):
            if "://" not in path and (problem := dead_link(document, path, anchor or None)):
                yield stale(problem)


def line_number(problem: str) -> int:
    """The line that a problem names, after its document's name; 0 for none."""
    found = re.match(r"[^:]*:(\d+):", problem)
    return int(found.group(1)) if found else 0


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
             for line in sorted(stale_names(source, document, known, steps, scripts, version, home),
                                key=line_number)]
    for line in found:
        print(line)
    print(f"{len(found)} stale names in {len(documents)} documents")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
