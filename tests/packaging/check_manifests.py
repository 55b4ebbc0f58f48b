"""Checks the Scoop and winget manifests and the Homebrew formula in DIST
against the downloads and SHA256SUMS beside them, as the package managers
will read them:
  - torvikan.json (Scoop): the project's version and description, the MIT
    licence, the zip's address in the release of that version on the
    repository its homepage names, the zip's SHA-256, an extract_dir that is
    the zip's folder and a bin that is a program in it; checkver from GitHub,
    and an autoupdate that, for this version, gives the same address and
    folder, and finds the zip's SHA-256 in the release's SHA256SUMS with its
    regex, as Scoop does;
  - OWNER.torvikan.yaml, .installer.yaml and .locale.en-US.yaml (winget), of
    one schema, 1.6.0 or later: the identifier OWNER.torvikan for the same
    repository, the version, a zip with a portable program whose nested path
    is in the zip and whose alias is torvikan, and the same address and
    SHA-256 as Scoop's;
  - torvikan.rb (Homebrew): the class Torvikan, the description, the same
    repository as its homepage, the source archive's address in the
    release and its SHA-256 (in SHA256SUMS too), the MIT licence, and
    CMake to build it. check_downloads.sh runs its install and its test.
The repository must be the project's home (project(HOMEPAGE_URL)). Prints one line
per fault and exits with status 1.

usage: check_manifests.py DIST   (run by the system's python3, which has yaml)
"""

import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

from check_archive import project_home

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# What Scoop puts in place of $sha256 in a regex; the other variables are
# put in as their literal text.
SCOOP_SHA256 = "([a-fA-F0-9]{64})"

problems = []


def expect(condition: bool, problem: str) -> None:
    if not condition:
        problems.append(problem)


def project() -> tuple:
    """The version and description in CMakeLists.txt."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as file:
        text = file.read()
    return (re.search(r"^ *VERSION ([0-9.]+)$", text, re.M).group(1),
            re.search(r'^ *DESCRIPTION "(.*)"$', text, re.M).group(1))


def scoop_regex(regex: str, substitutions: dict) -> str:
    regex = regex.replace("$sha256", SCOOP_SHA256)
    for name, value in substitutions.items():
        regex = regex.replace(name, re.escape(value))
    return regex


def check_scoop(scoop: dict, version: str, description: str, zip_name: str, zip_hash: str, zip_names: set,
                sums_text: str) -> str:
    """Checks torvikan.json; returns the repository its homepage names."""
    homepage = str(scoop.get("homepage"))
    named = re.fullmatch(r"https://github\.com/([^/]+/[^/]+)", homepage)
    expect(named, f"torvikan.json: homepage {homepage} is not a repository on GitHub")
    repository = named.group(1) if named else "?"
    release = f"https://github.com/{repository}/releases/download/v{version}/"
    expect(scoop.get("version") == version, f"torvikan.json: version {scoop.get('version')}, not {version}")
    expect(scoop.get("description") == description, f"torvikan.json: description is not {description!r}")
    expect(scoop.get("license") == "MIT", f"torvikan.json: license {scoop.get('license')}, not MIT")
    expect(scoop.get("checkver") == "github", "torvikan.json: checkver is not github")
    x64 = scoop.get("architecture", {}).get("64bit", {})
    url = x64.get("url")
    expect(url == release + zip_name, f"torvikan.json: url {url}, not {release + zip_name}")
    expect(x64.get("hash") == zip_hash, f"torvikan.json: hash {x64.get('hash')}, not {zip_name}'s {zip_hash}")
    folder = x64.get("extract_dir")
    expect(any(name.startswith(f"{folder}/") for name in zip_names),
           f"torvikan.json: extract_dir {folder} is no folder in {zip_name}")
    expect(f"{folder}/{scoop.get('bin')}" in zip_names,
           f"torvikan.json: bin {scoop.get('bin')} is not in {zip_name}'s {folder}/")

    update = scoop.get("autoupdate", {})
    update_x64 = update.get("architecture", {}).get("64bit", {})
    for key, current in (("url", url), ("extract_dir", folder)):
        updated = str(update_x64.get(key)).replace("$version", version)
        expect(updated == current, f"torvikan.json: autoupdate {key} gives {updated} for {version}, not {current}")
    hash_url = str(update.get("hash", {}).get("url")).replace("$version", version)
    expect(hash_url == release + "SHA256SUMS", f"torvikan.json: autoupdate hash url {hash_url} is not "
                                               f"the release's SHA256SUMS")
    regex = scoop_regex(str(update.get("hash", {}).get("regex")), {"$version": version, "$basename": zip_name})
    found = re.search(regex, sums_text)
    expect(found and found.group(1) == zip_hash,
           f"torvikan.json: autoupdate hash regex {regex} finds "
           f"{found.group(1) if found else 'nothing'} in SHA256SUMS, not {zip_name}'s hash")
    return repository


def read_yaml(path: str):
    with open(path, encoding="utf-8") as file:
        first_line = file.readline()
        file.seek(0)
        return first_line, yaml.safe_load(file)


def check_winget(dist: str, repository: str, version: str, description: str, url: str, zip_name: str,
                 zip_hash: str, zip_names: set) -> None:
    identifier = f"{repository.split('/')[0]}.torvikan"
    kinds = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml",
             "defaultLocale": f"{identifier}.locale.en-US.yaml"}
    manifests = {}
    for kind, name in kinds.items():
        if not os.path.isfile(os.path.join(dist, name)):
            problems.append(f"no {name} for {repository}")
            continue
        first_line, manifest = read_yaml(os.path.join(dist, name))
        manifests[kind] = manifest
        schema = str(manifest.get("ManifestVersion"))
        expect(re.fullmatch(r"\d+\.\d+\.\d+", schema)
               and tuple(map(int, schema.split("."))) >= (1, 6, 0), f"{name}: ManifestVersion {schema}, not 1.6.0 or later")
        expect(manifest.get("ManifestType") == kind, f"{name}: ManifestType {manifest.get('ManifestType')}, not {kind}")
        expect(first_line.strip().endswith(f"$schema=https://aka.ms/winget-manifest.{kind}.{schema}.schema.json"),
               f"{name}: the first line does not name the {kind} {schema} schema")
        expect(manifest.get("PackageIdentifier") == identifier,
               f"{name}: PackageIdentifier {manifest.get('PackageIdentifier')}, not {identifier}")
        expect(manifest.get("PackageVersion") == version,
               f"{name}: PackageVersion {manifest.get('PackageVersion')!r}, not {version}")
    if len(manifests) < len(kinds):
        return
    expect(len({manifest["ManifestVersion"] for manifest in manifests.values()}) == 1,
           "the winget manifests are of different ManifestVersions")
    locale = manifests["defaultLocale"]
    expect(manifests["version"].get("DefaultLocale") == locale.get("PackageLocale"),
           f"{kinds['version']}: DefaultLocale is not {kinds['defaultLocale']}'s PackageLocale")
    expect(locale.get("License") == "MIT", f"{kinds['defaultLocale']}: License {locale.get('License')}, not MIT")
    homepage = f"https://github.com/{repository}"
    for key, wanted in (("PackageUrl", homepage), ("LicenseUrl", f"{homepage}/blob/v{version}/LICENSE"),
                        ("ReleaseNotesUrl", f"{homepage}/releases/tag/v{version}")):
        expect(locale.get(key) == wanted, f"{kinds['defaultLocale']}: {key} {locale.get(key)}, not {wanted}")
    expect(locale.get("ShortDescription") == description,
           f"{kinds['defaultLocale']}: ShortDescription is not {description!r}")

    installer, name = manifests["installer"], kinds["installer"]
    expect(installer.get("InstallerType") == "zip", f"{name}: InstallerType is not zip")
    expect(installer.get("NestedInstallerType") == "portable", f"{name}: NestedInstallerType is not portable")
    nested = installer.get("NestedInstallerFiles") or [{}]
    expect(len(nested) == 1, f"{name}: NestedInstallerFiles lists {len(nested)} files, not the one program")
    relative = str(nested[0].get("RelativeFilePath"))
    expect(relative.replace("\\", "/") in zip_names, f"{name}: RelativeFilePath {relative} is not in {zip_name}")
    expect(nested[0].get("PortableCommandAlias") == "torvikan", f"{name}: PortableCommandAlias is not torvikan")
    installers = installer.get("Installers") or [{}]
    expect(len(installers) == 1, f"{name}: {len(installers)} Installers, not the one zip")
    expect(installers[0].get("Architecture") == "x64", f"{name}: Architecture is not x64")
    expect(installers[0].get("InstallerUrl") == url, f"{name}: InstallerUrl {installers[0].get('InstallerUrl')}, "
                                                     f"not Scoop's {url}")
    expect(str(installers[0].get("InstallerSha256")).lower() == zip_hash,
           f"{name}: InstallerSha256 {installers[0].get('InstallerSha256')}, not {zip_name}'s")


def check_homebrew(dist: str, repository: str, version: str, description: str, sums_text: str) -> None:
    name = "torvikan.rb"
    archive = f"torvikan-{version}.tar.gz"
    with open(os.path.join(dist, name), encoding="utf-8") as file:
        text = file.read()
    with open(os.path.join(dist, archive), "rb") as file:
        archive_hash = hashlib.sha256(file.read()).hexdigest()
    expect(re.search(rf"^{re.escape(archive_hash)}  {re.escape(archive)}$", sums_text, re.M),
           f"SHA256SUMS does not give {archive}'s SHA-256, {archive_hash}")
    fields = dict(re.findall(r'^  (desc|homepage|url|sha256|license) "(.*)"$', text, re.M))
    homepage = f"https://github.com/{repository}"
    wanted = {"desc": description, "homepage": homepage, "url": f"{homepage}/releases/download/v{version}/{archive}",
              "sha256": archive_hash, "license": "MIT"}
    for key, value in wanted.items():
        expect(fields.get(key) == value, f"{name}: {key} {fields.get(key)}, not {value}")
    for line in ("class Torvikan < Formula", 'depends_on "cmake" => :build',
                 'system "cmake", "-S", ".", "-B", "build", *std_cmake_args'):
        expect(re.search(rf"^ *{re.escape(line)}$", text, re.M), f"{name}: no line {line}")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    dist = sys.argv[1]
    version, description = project()
    zip_name = f"torvikan-{version}-x86_64-windows.zip"
    with open(os.path.join(dist, zip_name), "rb") as file:
        zip_hash = hashlib.sha256(file.read()).hexdigest()
    with zipfile.ZipFile(os.path.join(dist, zip_name)) as archive:
        zip_names = set(archive.namelist())
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as file:
        sums_text = file.read()
    with open(os.path.join(dist, "torvikan.json"), encoding="utf-8") as file:
        scoop = json.load(file)

    repository = check_scoop(scoop, version, description, zip_name, zip_hash, zip_names, sums_text)
    wanted = project_home()
    expect(repository == wanted, f"torvikan.json: the repository is {repository}, not the project's home {wanted}")
    url = scoop.get("architecture", {}).get("64bit", {}).get("url")
    check_winget(dist, repository, version, description, url, zip_name, zip_hash, zip_names)
    check_homebrew(dist, repository, version, description, sums_text)

    for problem in problems:
        print(f"check_manifests: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"the Scoop and winget manifests and the Homebrew formula for {repository} {version}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
