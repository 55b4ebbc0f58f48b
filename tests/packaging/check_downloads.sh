#!/usr/bin/env bash
# Checks every download that packaging/dist made, the files that ship, once:
#   - DIST holds exactly the source archive, the .deb and .tar.gz for x86-64
#     and arm64 Linux, the Windows zip, the Scoop manifest, the three winget
#     manifests and the Homebrew formula, and SHA256SUMS, whose sums hold;
#   - each names the project's home (project(HOMEPAGE_URL)): the README and
#     manual page inside, the .deb's Homepage and contact;
#   - none names the machine that made it: the address that git records its
#     commits under;
#   - the source archive: the last commit's files in one folder, at its time
#     (check_source_archive.py);
#   - each .deb: its fields, Architecture, files and lintian (check_deb.sh);
#   - each archive: one folder, its files and modes, the program runs, the
#     arm64 one under qemu-aarch64 (check_archive.py);
#   - each shipped program is its unstripped build in build/dist/TARGET,
#     stripped, and on Linux with no .comment section: the same bytes in the
#     archive and the .deb. The hardening
#     check reads symbols that stripping takes away, so it checks the
#     unstripped build, with the flags it was compiled with;
#   - torvikan.exe's version resource and manifest, in the zip;
#   - the Scoop and winget manifests and the Homebrew formula, against the
#     zip, the source archive and SHA256SUMS (check_manifests.py);
#   - the formula as Homebrew runs it (Ruby's syntax check, then its install
#     from the source archive with Homebrew's CMake arguments, and its test);
#   - a plain `cmake --install` of the x86-64 Linux build, as a user who
#     builds from source makes one (check_install.sh);
#   - the README's install of the x86-64 .tar.gz and its removal, and its
#     removal of a `cmake --install`, each block run alone in a new shell:
#     each file installed with its mode, and each removal leaving another
#     program's file in every folder it touches, and no folder of torvikan's;
#   - and then that these checks catch a faulty copy of a download
#     (check_faults.py).
#
# usage: tests/packaging/check_downloads.sh [DIST]   (default: dist)
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=${1:-dist}
here=tests/packaging
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check_downloads: $*" >&2
    exit 1
}

# What the checks run besides Python and CMake: any that is missing is named
# here, with its Debian package, before anything is checked.
source packaging/require-tools.sh
require_tools file:file dpkg-deb:dpkg lintian:lintian qemu-aarch64:qemu-user objcopy:binutils
/usr/bin/python3 -c 'import pefile, yaml' 2>/dev/null ||
    fail "the system's python3 cannot import pefile or yaml: install the Debian packages python3-pefile python3-yaml"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist/x86_64-linux/CMakeCache.txt)
[[ -n $version ]] || fail "no build/dist/x86_64-linux: run packaging/dist first"
repository=$(sed -n 's|^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=https://github.com/||p' build/dist/x86_64-linux/CMakeCache.txt)
command -v ruby >/dev/null || fail "no ruby, which checks the Homebrew formula (Debian package ruby)"
# The winget manifests are named for the repository's owner, which
# check_manifests.py holds to the rest.
winget_identifier=$(cd "$dist" && echo *.torvikan.installer.yaml)
winget_identifier=${winget_identifier%.installer.yaml}
expected=(SHA256SUMS "torvikan-$version.tar.gz" "torvikan-$version-aarch64-linux.tar.gz"
          "torvikan-$version-x86_64-linux.tar.gz" "torvikan-$version-x86_64-windows.zip"
          "torvikan_${version}_amd64.deb" "torvikan_${version}_arm64.deb" torvikan.json torvikan.rb
          "$winget_identifier.yaml" "$winget_identifier.installer.yaml" "$winget_identifier.locale.en-US.yaml")
found=$(cd "$dist" && LC_ALL=C ls -A)
[[ $found == "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]] ||
    fail "$dist should hold exactly: ${expected[*]}; it holds: ${found//$'\n'/ }"
summed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
[[ $summed == "$(printf '%s\n' "${expected[@]:1}" | LC_ALL=C sort)" ]] ||
    fail "SHA256SUMS does not list every download once"
(cd "$dist" && sha256sum -c SHA256SUMS)

printf '\n--- the source archive\n'
python3 $here/check_source_archive.py "$dist/torvikan-$version.tar.gz"

# The bytes the build's own strip makes of FILE, with any OPTIONs; a PE
# header holds a time, which is SOURCE_DATE_EPOCH's, as in the unstripped
# program's header.
stripped() {
    local build=$1 file=$2 out=$3 options=("${@:4}")
    local strip
    strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
    local epoch
    epoch=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
print(struct.unpack_from("<I", data, struct.unpack_from("<I", data, 0x3C)[0] + 8)[0] if data[:2] == b"MZ" else "")
' "$file")
    SOURCE_DATE_EPOCH=${epoch:-${SOURCE_DATE_EPOCH:-0}} "$strip" "${options[@]}" -o "$out" "$file"
}

same_bytes() {
    cmp -s "$1" "$2" || fail "$3"
}

for target in x86_64-linux aarch64-linux; do
    name=torvikan-$version-$target
    build=build/dist/$target
    case $target in
    x86_64-*) architecture=amd64 ;;
    aarch64-*) architecture=arm64 ;;
    esac
    deb=$dist/torvikan_${version}_$architecture.deb
    printf '\n--- %s\n' "$target"
    bash $here/check_deb.sh "$deb"
    python3 $here/check_archive.py "$dist/$name.tar.gz" "$work/$target"
    dpkg-deb --extract "$deb" "$work/$target/deb"
    stripped "$build" "$build/torvikan" "$work/$target/stripped" --remove-section=.comment
    same_bytes "$work/$target/$name/torvikan" "$work/$target/stripped" \
        "$name.tar.gz: torvikan is not $build/torvikan stripped, without .comment"
    same_bytes "$work/$target/deb/usr/bin/torvikan" "$work/$target/stripped" \
        "$(basename "$deb"): usr/bin/torvikan is not $build/torvikan stripped, without .comment"
    echo "the program in $name.tar.gz and $(basename "$deb") is $build/torvikan, stripped, without .comment"
    python3 tests/hardening/check_hardening.py "$build/torvikan" "$build/compile_commands.json" ||
        fail "$build/torvikan lacks some hardening"
done

printf '\n--- x86_64-windows\n'
name=torvikan-$version-x86_64-windows
build=build/dist/x86_64-windows
python3 $here/check_archive.py "$dist/$name.zip" "$work/windows"
stripped "$build" "$build/torvikan.exe" "$work/windows/stripped.exe"
same_bytes "$work/windows/$name/torvikan.exe" "$work/windows/stripped.exe" \
    "$name.zip: torvikan.exe is not $build/torvikan.exe stripped"
echo "torvikan.exe in $name.zip is $build/torvikan.exe, stripped"
# A console program, which Windows gives a console window when started from
# Explorer, and which cmd waits for.
description=$(file -b "$work/windows/$name/torvikan.exe")
echo "torvikan.exe: $description"
[[ $description == "PE32+ executable (console) x86-64"* ]] ||
    fail "torvikan.exe is not a 64-bit console program: $description"
# Debian's python3-pefile imports under the system's interpreter.
/usr/bin/python3 $here/check_windows_version.py "$work/windows/$name/torvikan.exe" "$version"

printf '\n--- the Scoop and winget manifests and the Homebrew formula\n'
/usr/bin/python3 $here/check_manifests.py "$dist"
ruby -wc "$dist/torvikan.rb"
# The formula's install, in the source archive unpacked, and its test, in an
# empty folder, with what they call as Homebrew gives it (as far as this
# formula calls it): std_cmake_args as Homebrew's but for its FetchContent
# trap, and make's jobs from MAKEFLAGS.
tar -xzf "$dist/torvikan-$version.tar.gz" -C "$work"
mkdir "$work/formula-test"
nice ruby - "$dist/torvikan.rb" "$work/torvikan-$version" "$work/Cellar/torvikan/$version" "$work/formula-test" \
    >"$work/formula.log" 2>&1 <<'EOF' || { tail -n 40 "$work/formula.log"; fail "the Homebrew formula failed"; }
require "etc"
require "pathname"

class Formula
  class << self
    def fields = (@fields ||= {})
    %i[desc homepage url sha256 license].each { |field| define_method(field) { |value| fields[field] = value } }
    def depends_on(dependency) = (fields[:depends_on] ||= []) << dependency
    def test(&block) = fields[:test] = block
  end

  attr_reader :prefix

  def initialize(prefix) = @prefix = Pathname(prefix)
  def bin = prefix/"bin"

  def std_cmake_args
    %W[-DCMAKE_INSTALL_PREFIX=#{prefix} -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_FIND_FRAMEWORK=LAST -DCMAKE_VERBOSE_MAKEFILE=ON -Wno-dev -DBUILD_TESTING=OFF]
  end

  def system(*command)
    puts "==> #{command.join(" ")}"
    Kernel.system(*command.map(&:to_s)) || abort("failed: #{command.join(" ")}")
  end

  # A command may be a Pathname, as bin/"torvikan" is; Homebrew's Ruby takes
  # one, and Debian 12's wants it as a string.
  def pipe_output(command, input = nil, status = nil)
    puts "==> #{command}"
    output = IO.popen(command.to_s, "w+") do |pipe|
      pipe.write(input) unless input.nil?
      pipe.close_write
      pipe.read
    end
    abort "#{command} ended with status #{$?.exitstatus}, not #{status}" unless status.nil? || $?.exitstatus == status
    output
  end

  def assert_match(wanted, output)
    abort "#{output}\nThe output above holds no #{wanted}" unless output.include?(wanted)
  end
end

path, source, prefix, test_folder = ARGV
load path
formula = Object.const_get(File.basename(path, ".rb").capitalize).new(prefix)
ENV["MAKEFLAGS"] = "-j#{Etc.nprocessors}"
Dir.chdir(source) { formula.install }
Dir.chdir(test_folder) { formula.instance_exec(&formula.class.fields[:test]) }
puts "installed and tested: #{formula.class.fields.slice(:url, :depends_on)}"
EOF
for file in bin/torvikan share/man/man1/torvikan.1.gz; do
    [[ -f $work/Cellar/torvikan/$version/$file ]] || fail "the Homebrew formula installed no $file"
done
# Built from the source archive, it names the home the downloads name.
zgrep -qF "github.com/$repository" "$work/Cellar/torvikan/$version/share/man/man1/torvikan.1.gz" ||
    fail "the manual page built from the source archive does not name $repository"
grep '^==> \|^installed and tested' "$work/formula.log"

printf '\n--- no download names the machine that made it\n'
# Every file of every download, unpacked down to its compressed documents.
identity=$work/identity
mkdir -p "$identity"
for file in "$dist"/*; do
    folder=$identity/$(basename "$file")
    mkdir -p "$folder"
    case $file in
    *.deb) dpkg-deb --raw-extract "$file" "$folder" ;;
    *.tar.gz) tar -xzf "$file" -C "$folder" ;;
    *.zip) python3 -m zipfile -e "$file" "$folder" ;;
    *) cp "$file" "$folder/" ;;
    esac
done
find "$identity" -type f -name '*.gz' -exec gzip -df {} +
address=$(git config user.email || true)
if [[ -n $address ]]; then
    named=$(grep -rlF -- "$address" "$identity" || true)
    [[ -z $named ]] || fail "these files name $address, git's user on this machine: ${named//$identity\//}"
    echo "no file of $dist names $address, git's user on this machine"
fi

printf '\n--- a plain install\n'
bash $here/check_install.sh build/dist/x86_64-linux

printf '\n--- the README'"'"'s installs and removals, each in a new shell\n'
# The README's first block of shell commands that holds the text given, as
# the docs checks read the blocks.
readme_block() {
    python3 -c 'import sys
sys.path.insert(0, "tests/docs")
from check_names import shell_blocks
found = [block for _, block in shell_blocks(open("README.md", encoding="utf-8").read()) if sys.argv[1] in block]
sys.exit(f"README.md has no block of shell commands with {sys.argv[1]!r}") if not found else print(found[0], end="")' "$1"
}
in_new_shell() {
    env -i HOME="$work/user" PATH=/usr/bin:/bin bash -euo pipefail -c "$1"
}
# Puts another program's file in every folder under ~/.local that holds one
# of the files given, or one of their folders, but torvikan's own: a removal
# must leave each one. Sets `others`.
plant_others() {
    others=()
    local file folder
    for file in "$@"; do
        folder=$(dirname "$file")
        while [[ $folder != . ]]; do
            [[ $(basename "$folder") == torvikan ]] || others+=("$folder/other-program")
            folder=$(dirname "$folder")
        done
    done
    mapfile -t others < <(printf '%s\n' "${others[@]}" | LC_ALL=C sort -u)
    for file in "${others[@]}"; do
        mkdir -p "$(dirname "$work/user/.local/$file")"
        touch "$work/user/.local/$file"
    done
}
# Runs the README's removal block that holds the text given, from /, and
# checks that it left exactly the other programs' files and no folder of
# torvikan's.
check_removal() {
    local block left own
    block=$(readme_block "$1")
    (cd / && in_new_shell "$block")
    left=$(cd "$work/user/.local" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [[ $left == "$(printf '%s\n' "${others[@]}")" ]] ||
        fail "README.md's removal block with $1 left or removed the wrong files: ${left//$'\n'/ }; it should leave exactly: ${others[*]}"
    own=$(cd "$work/user/.local" && find . -name torvikan | sed 's|^\./||')
    [[ -z $own ]] || fail "README.md's removal block with $1 left the folders ${own//$'\n'/ }"
}

# The .tar.gz: what its install puts under ~/.local, with its mode.
declare -A installed=([bin/torvikan]=755 [share/man/man1/torvikan.1]=644 [share/licenses/torvikan/LICENSE]=644)
plant_others "${!installed[@]}"
mkdir -p "$work/user/downloads"
cp "$dist/torvikan-$version-x86_64-linux.tar.gz" "$work/user/downloads/"
install=$(readme_block 'tar -xzf')
(cd "$work/user/downloads" && in_new_shell "$install")
for file in "${!installed[@]}"; do
    [[ -f $work/user/.local/$file ]] || fail "README.md's install block put no ~/.local/$file"
    mode=$(stat -c %a "$work/user/.local/$file")
    [[ $mode == "${installed[$file]}" ]] ||
        fail "README.md's install block gave ~/.local/$file mode $mode, not ${installed[$file]}"
done
check_removal 'rm -r'
echo "the README's blocks install ${!installed[*]} under ~/.local, with modes ${installed[*]}, and remove them alone, leaving ${others[*]}"

# A build's `cmake --install` under ~/.local, and the README's removal of it.
rm -rf "$work/user/.local"
cmake --install build/dist/x86_64-linux --prefix "$work/user/.local" --strip >/dev/null
mapfile -t built < <(sed "s|^$work/user/.local/||" build/dist/x86_64-linux/install_manifest.txt)
plant_others "${built[@]}"
check_removal 'torvikan.1.gz'
echo "the README's removal of a cmake --install takes ${built[*]} under ~/.local, leaving ${others[*]}"

printf '\n--- the checks catch faulty downloads\n'
/usr/bin/python3 $here/check_faults.py "$dist" "$version"
printf '\ndownloads: all %d files in %s checked\n' "${#expected[@]}" "$dist"
