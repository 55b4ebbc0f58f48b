"""Checks what Windows shows of torvikan.exe: its version resource (the
Details tab of the file's properties) and its application manifest.

usage: /usr/bin/python3 check_windows_version.py TORVIKAN_EXE VERSION

VERSION is the project's version in CMakeLists.txt, such as 1.0.0. Needs
Debian's python3-pefile, which the system's interpreter imports.
"""

import sys
import xml.etree.ElementTree as ElementTree

import pefile

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SECURITY = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS = ("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}",
                    "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}")

problems = []


def expect(condition: bool, problem: str) -> None:
    if not condition:
        problems.append(problem)


def version_strings(pe: pefile.PE) -> dict:
    """The StringFileInfo values, decoded."""
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
    return strings


def check_version(pe: pefile.PE, version: str) -> None:
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        expect(False, "no version resource (VS_VERSIONINFO), which packaging/windows/torvikan.rc.in gives it")
        return
    strings = version_strings(pe)
    for key, value in sorted(strings.items()):
        print(f"  {key}: {value}")
    wanted = {
        "ProductName": "torvikan",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": "torvikan.exe",
        "InternalName": "torvikan",
        "LegalCopyright": "Copyright (c) 2026 the torvikan authors",
    }
    for key, value in wanted.items():
        expect(strings.get(key) == value, f"{key} is {strings.get(key)!r}, not {value!r}")
    expect(bool(strings.get("FileDescription")), "no FileDescription")

    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = [int(part) for part in version.split(".")] + [0]
    packed = ((numbers[0] << 16 | numbers[1]), (numbers[2] << 16 | numbers[3]))
    expect((fixed.FileVersionMS, fixed.FileVersionLS) == packed,
           f"the numeric file version is not {version}.0")
    expect((fixed.ProductVersionMS, fixed.ProductVersionLS) == packed,
           f"the numeric product version is not {version}.0")


def manifests(pe: pefile.PE) -> list:
    """The data of every RT_MANIFEST resource."""
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    if resources is None:
        return []
    found = []
    for kind in resources.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_MANIFEST"]:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found.append(pe.get_data(data.OffsetToData, data.Size))
    return found


def check_manifest(pe: pefile.PE) -> None:
    found = manifests(pe)
    expect(len(found) == 1, f"{len(found)} manifests, not one")
    if not found:
        return
    root = ElementTree.fromstring(found[0])
    ids = {node.get("Id") for node in root.iter(COMPATIBILITY + "supportedOS")}
    print("  supportedOS: " + ", ".join(SUPPORTED_OS.get(i, i) for i in sorted(ids)))
    for guid, name in SUPPORTED_OS.items():
        expect(guid in ids, f"the manifest does not declare {name} ({guid})")
    levels = [node.get("level") for node in root.iter(SECURITY + "requestedExecutionLevel")]
    print(f"  requestedExecutionLevel: {levels}")
    expect(levels == ["asInvoker"], f"the execution level is {levels}, not asInvoker")
    # The program works in whatever code page it is given.
    code_pages = [node.text for ns in WINDOWS_SETTINGS for node in root.iter(ns + "activeCodePage")]
    expect(not code_pages, f"the manifest sets the active code page: {code_pages}")


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    exe, version = sys.argv[1:]
    pe = pefile.PE(exe)
    print(f"{exe}:")
    check_version(pe, version)
    check_manifest(pe)
    for problem in problems:
        print(f"check_windows_version: {problem}", file=sys.stderr)
    if problems:
        return 1
    print("version resource and manifest: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
