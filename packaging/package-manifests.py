"""Writes, beside the downloads of a release published on GitHub, the
manifests that package managers install torvikan from:
  torvikan.json                      Scoop's app manifest, which a user can
                                     install from the release's address;
  OWNER.torvikan.yaml                winget's version manifest, its installer
  OWNER.torvikan.installer.yaml      manifest and its default locale
  OWNER.torvikan.locale.en-US.yaml   manifest, for the winget-pkgs repository;
  torvikan.rb                        a Homebrew formula, which builds the
                                     source archive, for a tap.
What they say comes from the downloads in DIST (the 64-bit Windows zip, its
one folder and the program in it, the source archive, and their SHA-256),
from REPOSITORY (OWNER/NAME: the project's home, where the release is
published) and from the project: VERSION, DESCRIPTION, the licence
(LICENSE's title) and, for the formula's test, the link for a level
(tests/fixtures). The same inputs give the same bytes.

usage: package-manifests.py DIST REPOSITORY VERSION DESCRIPTION
"""

import hashlib
import json
import os
import re
import sys
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINGET_SCHEMA = "1.10.0"
# LICENSE's title and the SPDX identifier the manifests give for it.
LICENCES = {"MIT License": "MIT"}


def fail(message: str) -> None:
    sys.exit(f"package-manifests: {message}")


def program_in(zip_path: str) -> tuple:
    """The zip's one folder and the one program (.exe) directly inside it."""
    with zipfile.ZipFile(zip_path) as archive:
        names = archive.namelist()
    tops = {name.split("/")[0] for name in names}
    programs = [name for name in names if re.fullmatch(r"[^/]+/[^/]+\.exe", name)]
    if len(tops) != 1 or len(programs) != 1:
        fail(f"{zip_path} should hold one folder with one program in it; it holds {names}")
    return tops.pop(), programs[0].split("/")[1]


def licence() -> str:
    with open(os.path.join(SOURCE_DIR, "LICENSE"), encoding="utf-8") as file:
        title = file.readline().strip()
    if title not in LICENCES:
        fail(f"no SPDX identifier known for LICENSE's title, {title!r}")
    return LICENCES[title]


def sha256_of(path: str) -> str:
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def homepage(repository: str) -> str:
    return f"https://github.com/{repository}"


def release_files(repository: str, version: str) -> str:
    """Where the files of the release of VERSION are downloaded from."""
    return f"{homepage(repository)}/releases/download/v{version}/"


def scoop_manifest(repository: str, version: str, zip_name: str, sha256: str, folder: str, program: str,
                   description: str) -> dict:
    """An update finds the new zip by its name with the version in place of
    $version, and its SHA-256 in that release's SHA256SUMS."""
    in_any_release = release_files(repository, "$version")
    return {
        "version": version,
        "description": description,
        "homepage": homepage(repository),
        "license": licence(),
        "architecture": {
            "64bit": {
                "url": release_files(repository, version) + zip_name,
                "hash": sha256,
                "extract_dir": folder,
            },
        },
        "bin": program,
        "checkver": "github",
        "autoupdate": {
            "architecture": {
                "64bit": {
                    "url": in_any_release + zip_name.replace(version, "$version"),
                    "extract_dir": folder.replace(version, "$version"),
                },
            },
            "hash": {
                "url": in_any_release + "SHA256SUMS",
                "regex": r"$sha256\s+$basename",
            },
        },
    }


def yaml_scalar(value: str) -> str:
    """A single-quoted YAML string, which reads back as the same text (a
    version such as 1.10 stays a string) and takes backslashes as they are."""
    return "'" + value.replace("'", "''") + "'"


def winget_manifest(kind: str, fields: list) -> str:
    """The text of a winget manifest: FIELDS is (key, value) pairs, a value
    being a string or a list of mappings of strings."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{WINGET_SCHEMA}.schema.json",
             ""]
    for key, value in fields + [("ManifestType", kind), ("ManifestVersion", WINGET_SCHEMA)]:
        if isinstance(value, str):
            lines.append(f"{key}: {yaml_scalar(value)}")
            continue
        lines.append(f"{key}:")
        for mapping in value:
            for at, (inner_key, inner_value) in enumerate(mapping.items()):
                lines.append(f"{'- ' if at == 0 else '  '}{inner_key}: {yaml_scalar(inner_value)}")
    return "\n".join(lines) + "\n"


def winget_manifests(repository: str, version: str, zip_name: str, sha256: str, folder: str, program: str,
                     description: str) -> dict:
    """File name -> text of the three manifests of a portable program in a zip."""
    owner = repository.split("/")[0]
    identifier = f"{owner}.torvikan"
    package = [("PackageIdentifier", identifier), ("PackageVersion", version)]
    package_url = homepage(repository)
    return {
        f"{identifier}.yaml": winget_manifest("version", package + [("DefaultLocale", "en-US")]),
        f"{identifier}.installer.yaml": winget_manifest("installer", package + [
            ("InstallerType", "zip"),
            ("NestedInstallerType", "portable"),
            ("NestedInstallerFiles", [{"RelativeFilePath": f"{folder}\\{program}",
                                       "PortableCommandAlias": os.path.splitext(program)[0]}]),
            ("Installers", [{"Architecture": "x64", "InstallerUrl": release_files(repository, version) + zip_name,
                             "InstallerSha256": sha256.upper()}]),
        ]),
        f"{identifier}.locale.en-US.yaml": winget_manifest("defaultLocale", package + [
            ("PackageLocale", "en-US"),
            ("Publisher", owner),
            ("PublisherUrl", f"https://github.com/{owner}"),
            ("PackageName", "torvikan"),
            ("PackageUrl", package_url),
            ("License", licence()),
            ("LicenseUrl", f"{package_url}/blob/v{version}/LICENSE"),
            ("ShortDescription", description),
            ("Moniker", "torvikan"),
            ("ReleaseNotesUrl", f"{package_url}/releases/tag/v{version}"),
        ]),
    }


def ruby_string(value: str) -> str:
    """A double-quoted Ruby string that reads back as VALUE, interpolating
    nothing."""
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("#", "\\#") + '"'


def link_for(identifier: str, level: str) -> str:
    """The link the program prints for IDENTIFIER at LEVEL."""
    fixtures = os.path.join(SOURCE_DIR, "tests", "fixtures")
    with open(os.path.join(fixtures, "link_head.txt"), encoding="utf-8") as file:
        head = file.read()
    with open(os.path.join(fixtures, "link_tails.txt"), encoding="utf-8") as file:
        tails = dict(line.split("\t", 1) for line in file.read().splitlines())
    return head + identifier + tails[level]


def homebrew_formula(repository: str, version: str, archive_name: str, sha256: str, description: str) -> str:
    """A formula that builds the source archive with CMake, as Homebrew
    builds any CMake project, and installs the program and its manual page;
    its test answers the two questions, and the program ends with status 1
    at the end of its input."""
    return f"""class Torvikan < Formula
  desc {ruby_string(description)}
  homepage {ruby_string(homepage(repository))}
  url {ruby_string(release_files(repository, version) + archive_name)}
  sha256 {ruby_string(sha256)}
  license {ruby_string(licence())}

  depends_on "cmake" => :build

  def install
    system "cmake", "-S", ".", "-B", "build", *std_cmake_args
    system "cmake", "--build", "build"
    system "cmake", "--install", "build"
  end

  test do
    output = pipe_output(bin/"torvikan", "42\\nADMIN\\n", 1)
    assert_match {ruby_string(link_for("42", "ADMIN"))}, output
  end
end
"""


def main() -> None:
    if len(sys.argv) != 5:
        fail(__doc__)
    dist, repository, version, description = sys.argv[1:]
    # GitHub's owner and repository names; winget takes 32 characters for
    # each part of an identifier.
    if not re.fullmatch(r"[A-Za-z0-9-]{1,32}/[A-Za-z0-9._-]+", repository):
        fail(f"the repository should be OWNER/NAME, as on GitHub: {repository!r}")
    zip_name = f"torvikan-{version}-x86_64-windows.zip"
    archive_name = f"torvikan-{version}.tar.gz"
    zip_sha256 = sha256_of(os.path.join(dist, zip_name))
    folder, program = program_in(os.path.join(dist, zip_name))
    texts = {"torvikan.json": json.dumps(
        scoop_manifest(repository, version, zip_name, zip_sha256, folder, program, description), indent=4) + "\n"}
    texts.update(winget_manifests(repository, version, zip_name, zip_sha256, folder, program, description))
    texts["torvikan.rb"] = homebrew_formula(repository, version, archive_name,
                                            sha256_of(os.path.join(dist, archive_name)), description)
    for name, text in texts.items():
        with open(os.path.join(dist, name), "w", encoding="utf-8", newline="\n") as file:
            file.write(text)
        print(name)


if __name__ == "__main__":
    main()
