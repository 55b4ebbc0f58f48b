"""Shows that the download checks catch what they are for: from the good
downloads in DIST it makes faulty copies, one fault each, and runs
check_archive.py, check_deb.sh, check_source_archive.py,
check_windows_version.py or check_manifests.py on each. Every one must fail
and name the fault. Prints one line per case and exits with status 1 when a
check lets a fault through.

usage: /usr/bin/python3 check_faults.py DIST VERSION

Needs Debian's python3-pefile, which the system's interpreter imports.
"""

import glob
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import pefile

from check_archive import project_home

HERE = os.path.dirname(os.path.abspath(__file__))


def rewrite_tar(source: str, target: str, change, added=()) -> None:
    """Copies a .tar.gz, each member through change(member, data), which
    returns the (member, data) to write or None to leave it out, and then
    the (name, data) files in ADDED."""
    with tarfile.open(source, "r:gz") as old, tarfile.open(target, "w:gz") as new:
        for name, data in added:
            member = tarfile.TarInfo(name)
            member.size = len(data)
            new.addfile(member, io.BytesIO(data))
        for member in old.getmembers():
            data = old.extractfile(member).read() if member.isfile() else None
            changed = change(member, data)
            if changed:
                member, data = changed
                if data is not None:
                    member.size = len(data)
                new.addfile(member, io.BytesIO(data) if data is not None else None)


def without(name: str):
    return lambda member, data: None if member.name.endswith("/" + name) else (member, data)


def with_mode(name: str, mode: int):
    def change(member, data):
        if member.name.endswith("/" + name):
            member.mode = mode
        return member, data
    return change


def with_data(name: str, replacement: bytes):
    return lambda member, data: (member, replacement if member.name.endswith("/" + name) else data)


def under_usr(member, data):
    top, _, rest = member.name.partition("/")
    member.name = f"{top}/usr/bin/{rest}" if rest == "torvikan" else member.name
    return member, data


def source_bytes(path: str) -> bytes:
    with open(os.path.join(HERE, "..", "..", path), "rb") as file:
        return file.read()


def program_of(archive: str) -> bytes:
    with tarfile.open(archive, "r:gz") as tar:
        return next(tar.extractfile(m).read() for m in tar.getmembers() if m.name.endswith("/torvikan"))


def archive_cases(dist: str, version: str, work: str):
    """(description, faulty file, what the check must say) for the archives."""
    x86 = f"torvikan-{version}-x86_64-linux"
    arm = f"torvikan-{version}-aarch64-linux"
    good = os.path.join(dist, f"{x86}.tar.gz")
    arm_program = program_of(os.path.join(dist, f"{arm}.tar.gz"))
    with open("/bin/true", "rb") as file:
        true_program = file.read()
    tar_cases = [
        ("the README missing", without("README.md"), "holds"),
        ("the manual page missing", without("torvikan.1"), "holds"),
        ("the program under usr/bin", under_usr, "holds"),
        ("a program that is not executable", with_mode("torvikan", 0o644), "has mode 644"),
        ("a writable licence", with_mode("LICENSE", 0o666), "has mode 666"),
        ("another licence", with_data("LICENSE", b"All rights reserved.\n"), "LICENSE is not"),
        ("a README that names another home", with_data("README.md", source_bytes("README.md").replace(
            b"github.com/", b"github.com/someone-else-")), "README.md is not"),
        ("the manual page with no version or repository", with_data("torvikan.1", source_bytes("docs/torvikan.1.in")),
         "torvikan.1 is not"),
        ("an arm64 program in the x86-64 archive", with_data("torvikan", arm_program),
         "for aarch64, not x86_64"),
        ("another program", with_data("torvikan", true_program), "status 0, not 1"),
    ]
    for description, change, said in tar_cases:
        folder = os.path.join(work, description.replace(" ", "-"))
        os.makedirs(folder)
        faulty = os.path.join(folder, f"{x86}.tar.gz")
        rewrite_tar(good, faulty, change)
        yield f"{x86}.tar.gz with {description}", ["python3", f"{HERE}/check_archive.py", faulty], said

    folder = os.path.join(work, "renamed")
    os.makedirs(folder)
    renamed = os.path.join(folder, f"torvikan-{version}-aarch64-linux.tar.gz")
    with open(good, "rb") as source, open(renamed, "wb") as target:
        target.write(source.read())
    yield ("the x86-64 archive under the arm64 name", ["python3", f"{HERE}/check_archive.py", renamed],
           "holds")

    windows = f"torvikan-{version}-x86_64-windows"
    folder = os.path.join(work, "zip")
    os.makedirs(folder)
    faulty_zip = os.path.join(folder, f"{windows}.zip")
    with zipfile.ZipFile(os.path.join(dist, f"{windows}.zip")) as old, \
            zipfile.ZipFile(faulty_zip, "w") as new:
        for entry in old.infolist():
            if not entry.filename.endswith("/LICENSE"):
                new.writestr(entry, old.read(entry))
    yield f"{windows}.zip with the licence missing", ["python3", f"{HERE}/check_archive.py", faulty_zip], "holds"


def with_field(field: str, value: str):
    """Changes a field of an unpacked .deb's control file."""
    def change(root: str) -> None:
        control = os.path.join(root, "DEBIAN", "control")
        with open(control, encoding="utf-8") as file:
            fields = file.read()
        with open(control, "w", encoding="utf-8") as file:
            file.write(re.sub(rf"^{field}: .*$", f"{field}: {value}", fields, flags=re.M))
    return change


def with_comment_section(root: str) -> None:
    """Gives an unpacked .deb's program the .comment section that the
    compiler writes and CMake's strip keeps, with its md5sums line to match."""
    program = os.path.join(root, "usr", "bin", "torvikan")
    comment = root + "-comment"
    with open(comment, "wb") as file:
        file.write(b"GCC: (Debian 12.2.0-14) 12.2.0\0")
    subprocess.run(["objcopy", f"--add-section=.comment={comment}", program], check=True)
    md5sums = os.path.join(root, "DEBIAN", "md5sums")
    with open(program, "rb") as file:
        line = f"{hashlib.md5(file.read()).hexdigest()}  usr/bin/torvikan"
    with open(md5sums, encoding="utf-8") as file:
        sums = re.sub(r"^\S+  usr/bin/torvikan$", line, file.read(), flags=re.M)
    with open(md5sums, "w", encoding="utf-8") as file:
        file.write(sums)


def deb_cases(dist: str, version: str, work: str):
    """The .deb for x86-64 claiming arm64, in name and field, and in field
    alone; with the Homepage of another repository, or another Maintainer;
    and with a program that keeps its .comment section."""
    arm64 = f"torvikan_{version}_arm64.deb"
    amd64 = f"torvikan_{version}_amd64.deb"
    cases = [
        (f"{arm64} of the amd64 program with Architecture arm64", arm64, with_field("Architecture", "arm64"),
         "Architecture is arm64, but usr/bin/torvikan is for amd64"),
        (f"{amd64} with Architecture arm64", amd64, with_field("Architecture", "arm64"), "its name does not say"),
        (f"{amd64} with another repository's Homepage", amd64,
         with_field("Homepage", "https://github.com/someone/else"), "its Homepage is not"),
        (f"{amd64} with another Maintainer", amd64,
         with_field("Maintainer", "torvikan maintainers <someone@example.org>"), "its Maintainer is not"),
        (f"{amd64} with the compiler's .comment in its program", amd64, with_comment_section,
         "binary-has-unneeded-section .comment"),
    ]
    for number, (description, name, change, said) in enumerate(cases):
        root = os.path.join(work, f"deb-root-{number}")
        subprocess.run(["dpkg-deb", "--raw-extract", os.path.join(dist, amd64), root], check=True)
        change(root)
        folder = os.path.join(work, f"deb-{number}")
        os.makedirs(folder)
        faulty = os.path.join(folder, name)
        subprocess.run(["dpkg-deb", "--root-owner-group", "--build", root, faulty], check=True,
                       stdout=subprocess.DEVNULL)
        yield description, ["bash", f"{HERE}/check_deb.sh", faulty], said


def source_cases(dist: str, version: str, work: str):
    """The source archive with a file of a build, without a source, with
    other bytes or another time in a file, with a file outside its folder,
    and under another version's name."""
    top = f"torvikan-{version}"
    good = os.path.join(dist, f"{top}.tar.gz")

    def changed(path: str, **fields):
        def change(member, data):
            if member.name == f"{top}/{path}":
                for field, value in fields.items():
                    if field == "data":
                        data = value(data)
                    else:
                        setattr(member, field, value)
            return member, data
        return change

    def unchanged(member, data):
        return member, data

    cases = [
        ("build/CMakeCache.txt added", unchanged, [(f"{top}/build/CMakeCache.txt", b"CMAKE_BUILD_TYPE:STRING=\n")],
         "holds files the commit does not: ['build/CMakeCache.txt']"),
        ("src/main.cpp missing", without("src/main.cpp"), [], "lacks files of the commit: ['src/main.cpp']"),
        ("CR LF line ends in CMakeLists.txt", changed("CMakeLists.txt", data=lambda d: d.replace(b"\n", b"\r\n")), [],
         "CMakeLists.txt differs from the commit's"),
        ("LICENSE dated 1970", changed("LICENSE", mtime=0), [], "has the time 0"),
        ("LICENSE outside the folder", changed("LICENSE", name="LICENSE"), [], "LICENSE is outside the one folder"),
    ]
    for description, change, added, said in cases:
        folder = os.path.join(work, "source-" + description.replace(" ", "-").replace("/", "-"))
        os.makedirs(folder)
        faulty = os.path.join(folder, f"{top}.tar.gz")
        rewrite_tar(good, faulty, change, added)
        yield f"{top}.tar.gz with {description}", ["python3", f"{HERE}/check_source_archive.py", faulty], said

    folder = os.path.join(work, "source-renamed")
    os.makedirs(folder)
    renamed = os.path.join(folder, "torvikan-0.9.0.tar.gz")
    shutil.copyfile(good, renamed)
    yield f"{top}.tar.gz named for 0.9.0", ["python3", f"{HERE}/check_source_archive.py", renamed], \
        f"is not named {top}.tar.gz"


def windows_cases(dist: str, version: str, work: str):
    """torvikan.exe from the zip with its version resource renumbered to a
    type that Windows does not read as one."""
    windows = f"torvikan-{version}-x86_64-windows"
    with zipfile.ZipFile(os.path.join(dist, f"{windows}.zip")) as archive:
        pe = pefile.PE(data=archive.read(f"{windows}/torvikan.exe"))
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == pefile.RESOURCE_TYPE["RT_VERSION"]:
            kind.struct.Name = 0x7FFF
    faulty = os.path.join(work, "torvikan.exe")
    with open(faulty, "wb") as file:
        file.write(pe.write())
    yield ("torvikan.exe without a version resource",
           ["/usr/bin/python3", f"{HERE}/check_windows_version.py", faulty, version], "no version resource")


def sha256_of(path: str) -> str:
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def manifest_cases(dist: str, version: str, work: str):
    """The Scoop and winget manifests and the Homebrew formula, each with one
    thing wrong, beside the good zip, source archive and SHA256SUMS."""
    windows = f"torvikan-{version}-x86_64-windows"
    source = f"torvikan-{version}.tar.gz"
    repository = project_home()
    manifests = ["torvikan.json", "torvikan.rb",
                 *sorted(os.path.basename(path) for path in glob.glob(f"{dist}/*.torvikan*.yaml"))]
    installer = next(name for name in manifests if name.endswith(".installer.yaml"))
    locale = next(name for name in manifests if name.endswith(".locale.en-US.yaml"))
    zip_hash = sha256_of(os.path.join(dist, f"{windows}.zip"))
    other_hash = sha256_of(os.path.join(dist, f"torvikan-{version}-x86_64-linux.tar.gz"))
    cases = [
        ("torvikan.json with another download's hash", "torvikan.json", zip_hash, other_hash, "torvikan.json: hash"),
        ("torvikan.json with an extract_dir not in the zip", "torvikan.json", f'"extract_dir": "{windows}"',
         f'"extract_dir": "torvikan-{version}"', "extract_dir torvikan-"),
        ("torvikan.json of another version", "torvikan.json", f'"version": "{version}"', '"version": "0.9.0"',
         "torvikan.json: version 0.9.0"),
        ("torvikan.json naming a release tag without its v", "torvikan.json", f"/download/v{version}/",
         f"/download/{version}/", "torvikan.json: url"),
        ("torvikan.json whose autoupdate regex wants one space", "torvikan.json", r"\\s+", " ",
         "autoupdate hash regex"),
        (f"{installer} with a program path not in the zip", installer, f"{windows}\\", f"{windows}\\bin\\",
         "RelativeFilePath"),
        (f"{installer} with another download's hash", installer, zip_hash.upper(), other_hash.upper(),
         "InstallerSha256"),
        (f"{locale} of another version", locale, f"PackageVersion: '{version}'", "PackageVersion: '0.9.0'",
         f"{locale}: PackageVersion '0.9.0'"),
        ("torvikan.rb with another download's hash", "torvikan.rb", sha256_of(os.path.join(dist, source)),
         other_hash, "torvikan.rb: sha256"),
        ("torvikan.rb from another repository's release", "torvikan.rb", f'url "https://github.com/{repository}/',
         'url "https://github.com/someone-else/torvikan/', "torvikan.rb: url"),
    ]
    for number, (description, name, good, bad, said) in enumerate(cases):
        folder = os.path.join(work, f"manifests-{number}")
        os.makedirs(folder)
        for file in [f"{windows}.zip", source, "SHA256SUMS", *manifests]:
            shutil.copyfile(os.path.join(dist, file), os.path.join(folder, file))
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            text = file.read()
        assert good in text, f"{name} holds no {good}"
        with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
            file.write(text.replace(good, bad))
        yield description, ["/usr/bin/python3", f"{HERE}/check_manifests.py", folder], said


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    dist, version = sys.argv[1:]
    let_through = 0
    with tempfile.TemporaryDirectory() as work:
        cases = [*archive_cases(dist, version, work), *deb_cases(dist, version, work),
                 *source_cases(dist, version, work), *windows_cases(dist, version, work),
                 *manifest_cases(dist, version, work)]
        for description, command, said in cases:
            run = subprocess.run(command, capture_output=True, text=True)
            caught = run.returncode != 0 and said in run.stderr
            print(f"{'caught ' if caught else 'MISSED '} {description}")
            if not caught:
                let_through += 1
                print(f"  status {run.returncode}, wanted an error with {said!r}; it wrote:\n{run.stderr}",
                      file=sys.stderr)
    print(f"faulty downloads: {len(cases) - let_through} of {len(cases)} caught")
    return 1 if let_through else 0


if __name__ == "__main__":
    sys.exit(main())
