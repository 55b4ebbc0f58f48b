"""Checks the source archive, torvikan-VERSION.tar.gz, against the last
commit of this checkout (HEAD): VERSION is the commit's (its CMakeLists.txt);
the archive opens into one folder, torvikan-VERSION/, which holds exactly
the commit's files, byte for byte, with their modes, so a build from it has
every source and nothing of a build (build/, dist/); every entry has the
commit's time and belongs to root. Prints one line per fault and exits with
status 1.

usage: check_source_archive.py ARCHIVE
"""

import hashlib
import os
import re
import subprocess
import sys
import tarfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A git tree's modes, as git archive writes them.
MODES = {"100644": 0o644, "100755": 0o755}


def git(*arguments: str) -> str:
    return subprocess.run(["git", "-C", SOURCE_DIR, *arguments], check=True, capture_output=True,
                          text=True).stdout


def committed() -> dict:
    """Path -> (mode, blob id) of every file in the last commit."""
    files = {}
    for line in git("ls-tree", "-r", "--full-tree", "HEAD").splitlines():
        mode_type_blob, path = line.split("\t", 1)
        mode, _, blob = mode_type_blob.split()
        files[path] = (MODES.get(mode, mode), blob)
    return files


def blob_id(data: bytes) -> str:
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = sys.argv[1]
    base = os.path.basename(path)
    version = re.search(r"^ *VERSION ([0-9.]+)$", git("show", "HEAD:CMakeLists.txt"), re.M).group(1)
    top = f"torvikan-{version}"
    if base != f"{top}.tar.gz":
        print(f"check_source_archive: {base} is not named {top}.tar.gz, for the commit's version {version}",
              file=sys.stderr)
        return 1
    commit_time = int(git("log", "-1", "--format=%ct", "HEAD"))
    wanted = committed()
    problems = []
    found = {}
    with tarfile.open(path, "r:gz") as archive:
        for entry in archive.getmembers():
            if entry.mtime != commit_time:
                problems.append(f"{entry.name} has the time {entry.mtime}, not the commit's {commit_time}")
            if (entry.uid, entry.gid) != (0, 0):
                problems.append(f"{entry.name} belongs to {entry.uid}:{entry.gid}, not root")
            if entry.name != top and not entry.name.startswith(top + "/"):
                problems.append(f"{entry.name} is outside the one folder {top}/")
            elif entry.isfile():
                data = archive.extractfile(entry).read()
                name = entry.name[len(top) + 1:]
                found[name] = (entry.mode, blob_id(data))
            elif entry.isdir():
                if entry.mode != 0o755:
                    problems.append(f"{entry.name}/ has mode {entry.mode:o}, not 755")
            else:
                problems.append(f"{entry.name} is neither a file nor a folder")
    extra = sorted(set(found) - set(wanted))
    missing = sorted(set(wanted) - set(found))
    if extra:
        problems.append(f"holds files the commit does not: {extra}")
    if missing:
        problems.append(f"lacks files of the commit: {missing}")
    for name in sorted(set(found) & set(wanted)):
        (mode, blob), (wanted_mode, wanted_blob) = found[name], wanted[name]
        if blob != wanted_blob:
            problems.append(f"{name} differs from the commit's")
        if mode != wanted_mode:
            problems.append(f"{name} has mode {mode:o}, not {wanted_mode:o}")
    for problem in problems:
        print(f"check_source_archive: {base}: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"{base}: the {len(found)} files of the last commit in {top}/, at its time: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
