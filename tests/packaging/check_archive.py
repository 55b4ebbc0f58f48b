"""Checks a download archive, torvikan-VERSION-PROCESSOR-SYSTEM.tar.gz or
.zip: it opens into one folder of its own name, which holds exactly the
program, README.md, LICENSE and, but on Windows, the manual page torvikan.1;
the documents are the tree's own, the README as it is and the manual page
with the project's home and version filled in, and the README links to no
file that the archive lacks; owners and modes are fixed; the
program is stripped and built for the processor in the name. A Linux
program for the host runs, or for another processor under qemu-user
(qemu-PROCESSOR), and asks its first question. Prints one line per fault
and exits with status 1.

usage: check_archive.py ARCHIVE [EXTRACT_DIR]

With EXTRACT_DIR, the folder is unpacked there too, for further checks.
"""

import os
import platform
import re
import stat
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = re.compile(r"torvikan-(\d+\.\d+\.\d+)-(x86_64|aarch64)-(linux|macos|windows)")
# The machine field of an ELF header and a PE file header.
ELF_MACHINES = {62: "x86_64", 183: "aarch64"}
PE_MACHINES = {0x8664: "x86_64", 0xAA64: "aarch64"}

problems = []


def project_home() -> str:
    """OWNER/NAME of the project's home, project(HOMEPAGE_URL) in CMakeLists.txt."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as file:
        return re.search(r'HOMEPAGE_URL "https://github\.com/([^"]+)"', file.read()).group(1)


def expect(condition: bool, problem: str) -> None:
    if not condition:
        problems.append(problem)


def members(path: str) -> dict:
    """Name (folders end in /) -> (mode, owner and group ids or None, data)."""
    found = {}
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            for entry in archive.infolist():
                mode = entry.external_attr >> 16
                data = None if entry.is_dir() else archive.read(entry)
                found[entry.filename] = (mode, None, data)
        return found
    with tarfile.open(path, "r:gz") as archive:
        for entry in archive.getmembers():
            name = entry.name + ("/" if entry.isdir() else "")
            kind = stat.S_IFDIR if entry.isdir() else stat.S_IFREG if entry.isfile() else 0
            data = archive.extractfile(entry).read() if entry.isfile() else None
            found[name] = (kind | entry.mode, (entry.uid, entry.gid), data)
    return found


def program_machine(data: bytes) -> str:
    """The processor an ELF or PE program is built for, or what it is not."""
    if data[:4] == b"\x7fELF":
        return ELF_MACHINES.get(struct.unpack_from("<H", data, 18)[0], "an unknown ELF machine")
    if data[:2] == b"MZ":
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] == b"PE\0\0":
            return PE_MACHINES.get(struct.unpack_from("<H", data, header + 4)[0], "an unknown PE machine")
    return "no program"


def shipped(source: str, version: str, repository: str) -> bytes:
    """A document of the tree as the downloads ship it."""
    with open(os.path.join(SOURCE_DIR, source), encoding="utf-8") as file:
        text = file.read()
    text = text.replace("@PROJECT_VERSION@", version)
    text = text.replace("@PROJECT_HOMEPAGE_URL@", f"https://github.com/{repository}")
    return text.encode("utf-8")


def check_layout(found: dict, top: str, version: str, system: str, repository: str) -> None:
    program = "torvikan.exe" if system == "windows" else "torvikan"
    documents = {"README.md": "README.md", "LICENSE": "LICENSE"}
    if system != "windows":
        documents["torvikan.1"] = "docs/torvikan.1.in"
    wanted = {f"{top}/{name}" for name in [program, *documents]}
    files = {name for name in found if not name.endswith("/")}
    folders = {name for name in found if name.endswith("/")}
    expect(files == wanted, f"holds {sorted(files)}, not {sorted(wanted)}")
    expect(folders <= {f"{top}/"}, f"holds folders other than {top}/: {sorted(folders - {top + '/'})}")
    for name, (mode, owners, data) in sorted(found.items()):
        executable = name.endswith("/") or name == f"{top}/{program}"
        wanted_mode = 0o755 if executable else 0o644
        expect(stat.S_IMODE(mode) == wanted_mode, f"{name} has mode {stat.S_IMODE(mode):o}, not {wanted_mode:o}")
        expect(stat.S_ISDIR(mode) or stat.S_ISREG(mode), f"{name} is neither a file nor a folder")
        expect(owners in (None, (0, 0)), f"{name} belongs to {owners}, not root")
    readme = found.get(f"{top}/README.md", (0, 0, b""))[2].decode("utf-8", "replace")
    for target in sorted(set(re.findall(r"\]\(([^)#\s:]+)(?:#[^)]*)?\)", readme))):
        expect(f"{top}/{target}" in found, f"README.md links to {target}, which the archive lacks")
    for name, source in documents.items():
        expect(found.get(f"{top}/{name}", (0, 0, None))[2] == shipped(source, version, repository),
               f"{name} is not the tree's {source} for {repository} {version}")


def check_program(path: str, processor: str, system: str) -> None:
    with open(path, "rb") as file:
        machine = program_machine(file.read())
    expect(machine == processor, f"the program is for {machine}, not {processor}")
    description = subprocess.run(["file", "-b", path], check=True, capture_output=True, text=True).stdout
    print(f"  {os.path.basename(path)}: {description.strip()}")
    stripped = "(stripped to external PDB)" if system == "windows" else ", stripped"
    expect(stripped in description, "the program is not stripped")
    if system != "linux" or machine != processor or not os.access(path, os.X_OK):
        return
    command = [path] if platform.machine() == processor else [f"qemu-{processor}", path]
    # Run where no file of the archive can be taken for its input.
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, cwd=tempfile.gettempdir())
    with open(os.path.join(SOURCE_DIR, "tests/fixtures/title_banner.txt"), "rb") as file:
        first_question = file.read() + b"ID: "
    print(f"  ran {' '.join(command)} </dev/null: status {run.returncode}")
    expect(run.returncode == 1, f"the program ended with status {run.returncode}, not 1")
    expect(run.stdout == first_question, "the program did not write the banner and ask for the ID")
    expect(run.stderr == b"", f"the program wrote to standard error: {run.stderr!r}")


def extract(found: dict, top: str, folder: str) -> None:
    """Writes the files directly inside the archive's folder into FOLDER/top."""
    os.makedirs(os.path.join(folder, top), exist_ok=True)
    for entry, (mode, _, data) in found.items():
        inside = entry[len(top) + 1:] if entry.startswith(top + "/") else ""
        if data is not None and inside and "/" not in inside and inside != "..":
            path = os.path.join(folder, top, inside)
            with open(path, "wb") as file:
                file.write(data)
            os.chmod(path, stat.S_IMODE(mode))


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    path = sys.argv[1]
    base = os.path.basename(path)
    top = re.sub(r"\.(tar\.gz|zip)$", "", base)
    name = NAME.fullmatch(top)
    wanted_suffix = ".zip" if name and name.group(3) == "windows" else ".tar.gz"
    if not name or not base.endswith(wanted_suffix):
        print(f"check_archive: {base} is not named torvikan-VERSION-PROCESSOR-SYSTEM{wanted_suffix}",
              file=sys.stderr)
        return 1
    version, processor, system = name.groups()
    repository = project_home()
    print(f"{path}:")
    found = members(path)
    for entry in sorted(found):
        print(f"  {stat.filemode(found[entry][0])} {entry}")
    check_layout(found, top, version, system, repository)

    with tempfile.TemporaryDirectory() as scratch:
        extract_to = sys.argv[2] if len(sys.argv) == 3 else scratch
        extract(found, top, extract_to)
        program = os.path.join(extract_to, top, "torvikan" + (".exe" if system == "windows" else ""))
        if os.path.isfile(program):
            check_program(program, processor, system)

    for problem in problems:
        print(f"check_archive: {base}: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"{base}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
