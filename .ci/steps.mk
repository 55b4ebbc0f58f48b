# The CI steps, one target each, which .ci/run gives to make: side by side
# (-j), each step's output shown whole when it ends (-O), and on past a
# failure (-k). A step that needs another's work names it as a prerequisite;
# that is all the ordering there is. The text after `##` says what a step
# checks (.ci/run --list).
SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.ONESHELL:
.SILENT:

# Compiling runs at a low priority, so that it does not upset the timing that
# another step's end-to-end tests check.
nice := nice -n 10
# valgrind is among .ci/run's packages, so the memcheck test fails here
# rather than skipping when it is missing.
export TORVIKAN_REQUIRE_VALGRIND := 1
# The builds below are not this make's to share out.
unexport MAKEFLAGS MFLAGS

steps := format workflows gcc sanitize tidy libcxx fuzz arm64 s390x windows wine-console dist distro bench
# Each fuzz target has its seeds in tests/fuzz/corpus/TARGET.
fuzz_targets := $(notdir $(wildcard tests/fuzz/corpus/*))
FUZZ_SECONDS ?= 5
.PHONY: all $(steps) configure-sanitize configure-windows build-fuzz $(addprefix fuzz-,$(fuzz_targets))
all: $(steps)

# Each step's closing line, whether it passed or not: its time, and the
# processor time of what it ran (from /proc, in ticks of a hundredth).
define timed
trap 'status=$$?; read -ra stat </proc/$$$$/stat
      echo "=== $@ $$( ((status)) && echo FAILED || echo passed) in $$SECONDS s, $$(( (stat[15] + stat[16]) / 100 )) s of processor time"' EXIT
endef

# A preset's configure, build and tests.
define workflow
$(nice) cmake --preset $(1) >/dev/null
$(nice) cmake --build build/$(1)
ctest --preset $(1)
endef

# The end-to-end tests that a build skipped, each with its reason.
define show_skips
echo "skipped in build/$(1):"
grep -h " \.\.\. skipped ['\"]" build/$(1)/Testing/Temporary/LastTest.log | sort -u || echo "  none"
endef

format: ## clang-format and cppcheck over the sources
	$(timed)
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')
	cppcheck --enable=warning,style,performance,portability --std=c++20 --language=c++ \
	    --error-exitcode=1 --inline-suppr --quiet -I src src

workflows: ## the GitHub workflows parse and name only presets that exist
	$(timed)
	bash tests/portability/check_workflows.sh

gcc: ## g++, as the README builds and tests: every unit, end-to-end and docs test
	$(timed)
	$(nice) cmake --preset test >/dev/null
	$(nice) cmake --build --preset test
	cmake --workflow --preset test

configure-sanitize configure-windows: configure-%:
	$(nice) cmake --preset $* >/dev/null

sanitize: configure-sanitize ## clang++ under AddressSanitizer and UndefinedBehaviorSanitizer: unit and end-to-end tests
	$(timed)
	$(call workflow,sanitize)

# clang-tidy over each source of the program once, side by side; .clang-tidy
# names the checks and the headers and makes every finding an error. The
# Windows console compiles only with the Windows headers, so it is read
# through the MinGW build's compile database, with MinGW's own C++ headers,
# which clang does not find by itself next to Debian's MinGW gcc.
tidy: configure-sanitize configure-windows ## clang-tidy over every source, through the sanitize and windows compile databases
	$(timed)
	source=$$(pwd -P)/src
	mingw_headers=$$(echo | x86_64-w64-mingw32-g++ -xc++ -E -v - 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)$$|-extra-arg=-isystem\1|p')
	status=0
	$(nice) run-clang-tidy -quiet -p build/sanitize "^$$source/.*\.cpp$$" || status=1
	$(nice) run-clang-tidy -quiet -p build/windows $$mingw_headers "^$$source/platform/windows/windows_console\.cpp$$" || status=1
	exit $$status

libcxx: ## clang++ 19 with libc++: build, unit and end-to-end tests
	$(timed)
	$(call workflow,libcxx)

fuzz: $(addprefix fuzz-,$(fuzz_targets)) ## the fuzz targets over their seeds, then each fuzzed for FUZZ_SECONDS (default 5)

build-fuzz:
	$(call workflow,fuzz)

# libFuzzer writes what it finds into its first folder: a scratch one, before
# the tracked seeds. Its log is shown only when it found a failing input.
$(addprefix fuzz-,$(fuzz_targets)): fuzz-%: build-fuzz
	$(timed)
	scratch=build/fuzz/scratch/$*
	rm -rf $$scratch && mkdir -p $$scratch/corpus
	build/fuzz/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$$scratch/ \
	    $$scratch/corpus tests/fuzz/corpus/$* >$$scratch/log 2>&1 || { tail -n 60 $$scratch/log; exit 1; }
	grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss)' $$scratch/log

arm64: ## arm64: cross build, unit and end-to-end tests under qemu-user
	$(timed)
	$(call workflow,arm64)
	$(call show_skips,arm64)

# A target that neither the downloads nor the tests know: big-endian, with
# no static-PIE start file in its glibc.
s390x: ## s390x: the release program cross-built (static, not PIE), run once under qemu-user, its .deb
	$(timed)
	$(nice) cmake --preset s390x >/dev/null
	$(nice) cmake --build build/s390x
	file build/s390x/torvikan | grep -q 'statically linked' || { echo "build/s390x/torvikan is not static" >&2; exit 1; }
	IFS=$$'\t' read -r label level_tail < <(tail -n 1 tests/fixtures/link_tails.txt)
	link="$$(<tests/fixtures/link_head.txt)42$$level_tail"
	status=0
	output=$$(printf '42\n%s\n' "$$label" | qemu-s390x build/s390x/torvikan) || status=$$?
	[[ $$status == 1 && $$output == *"$$link"$$'\n'* ]] ||
	    { printf '%s\n' "$$output"; echo "under qemu-s390x: status $$status (not 1), or no line ends with the link of $$label, $$link" >&2; exit 1; }
	rm -rf build/s390x/packages
	(cd build/s390x && cpack -G DEB -B packages >/dev/null)
	[[ $$(dpkg-deb --field build/s390x/packages/torvikan_*_s390x.deb Architecture) == s390x ]]
	echo "s390x: static, answers with its link under qemu, $$(cd build/s390x/packages && echo *.deb)"

# The steps that run wine take turns: many wine programs starting at once
# beside wine's console slow its screen past what those tests wait for.
windows: ## torvikan.exe (MinGW): build, unit tests and pipe tests under wine
	$(timed)
	$(nice) cmake --preset windows-test >/dev/null
	$(nice) cmake --build build/windows-test
	(source tests/e2e/wine_prefix.sh && trap end_wine EXIT && make_wine_prefix && ctest --preset windows-test)
	$(call show_skips,windows-test)

wine-console: dist windows ## the torvikan.exe that ships, in wine's console, on tmux panes
	$(timed)
	bash tests/e2e/run_wine_console.sh build/dist/x86_64-windows/torvikan.exe

dist: ## every download built twice and compared byte for byte, then checked
	$(timed)
	$(nice) bash tests/packaging/check_reproducible.sh
	bash tests/packaging/check_downloads.sh dist

distro: ## the source archive built as Fedora builds it (default generator, None, LTO), offline: its flags kept, the tests it alone can break, two builds the same bytes
	$(timed)
	bash tests/packaging/check_distro_build.sh

bench: ## bench/run, one quick run: fails when it cannot measure, not on its figures
	$(timed)
	$(nice) python3 bench/run --quick
