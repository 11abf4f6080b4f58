# The commands of the README: `make setup`, `make run`, `make test` and
# `make package`. Each installs what is missing (once per build tree),
# configures and builds what it needs first. ARGS passes options on:
# make run ARGS="--date 15.03.1993", make setup ARGS='--owner "Muster GmbH"'.

BUILD      ?= build
ASAN_BUILD ?= build-asan
COV_BUILD  ?= build-cov
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
DATA       ?= daten
ARGS       ?=
JOBS       ?= $(shell nproc)

# Ninja when it is installed, for a tree not yet configured; a configured
# tree keeps the generator it was made with.
NINJA = $(if $(shell command -v ninja 2>/dev/null),-G Ninja)
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(NINJA))

VENDRAX := ./$(BUILD)/src/commands/vendrax

.PHONY: run setup test test-sanitize coverage fuzz deps build build-asan format check-format bench package

# The demo goes into a directory that holds no data yet: nothing, or only
# the lock file of a start that ended before the program came up (without a
# terminal, say).
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vendrax
	mkdir -p $(DATA)
	test -n "$$(ls -A $(DATA) | grep -vxF .vendrax.lock)" || $(VENDRAX) demo --data $(DATA)
	$(VENDRAX) --data $(DATA) $(ARGS)

# The installation settings of the same data directory that `make run` uses.
setup: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vendrax
	$(VENDRAX) setup --data $(DATA) $(ARGS)

# Every test (unit and end-to-end) and the format check, in one build tree;
# the last line is the verdict.
test: build
	scripts/run-tests --format $(BUILD) -j $(JOBS)

# CI's second run: the tests without a terminal under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test-sanitize: build-asan
	scripts/run-tests $(ASAN_BUILD) -j $(JOBS) -LE e2e

# clang with warnings as errors and source-based coverage: every test, then
# the line coverage per folder of src/, the last line that of src/.
coverage: $(COV_BUILD)/CMakeCache.txt
	cmake --build $(COV_BUILD) -j $(JOBS)
	scripts/coverage $(COV_BUILD) -j $(JOBS)

# The libFuzzer targets (clang), each run FUZZ_SECONDS over its seed corpus
# in tests/fuzz/corpus, JOBS at once; a finding fails with its input.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	scripts/run-fuzzers --seconds $(FUZZ_SECONDS) --jobs $(JOBS) $(FUZZ_BUILD)

# Installs what is missing once per build tree, and again when the list
# changes.
%/.deps-installed: scripts/install-deps
	scripts/install-deps
	mkdir -p $(@D)
	touch $@

deps:
	scripts/install-deps

$(BUILD)/CMakeCache.txt: $(BUILD)/.deps-installed
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DVENDRAX_WERROR=ON

$(ASAN_BUILD)/CMakeCache.txt: $(ASAN_BUILD)/.deps-installed
	cmake -S . -B $(ASAN_BUILD) $(call generator,$(ASAN_BUILD)) -DVENDRAX_WERROR=ON \
	  -DVENDRAX_SANITIZE=ON -DVENDRAX_BENCHMARKS=OFF -DVENDRAX_E2E_TESTS=OFF

$(COV_BUILD)/CMakeCache.txt: $(COV_BUILD)/.deps-installed
	CXX=clang++ cmake -S . -B $(COV_BUILD) $(call generator,$(COV_BUILD)) -DVENDRAX_WERROR=ON \
	  -DVENDRAX_COVERAGE=ON -DVENDRAX_BENCHMARKS=OFF

$(FUZZ_BUILD)/CMakeCache.txt: $(FUZZ_BUILD)/.deps-installed
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(call generator,$(FUZZ_BUILD)) -DVENDRAX_WERROR=ON \
	  -DVENDRAX_FUZZ=ON -DVENDRAX_BENCHMARKS=OFF -DVENDRAX_E2E_TESTS=OFF

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The Debian package vendrax_<version>_<arch>.deb, in $(BUILD), checked by
# lintian (installed for this target only).
package: $(BUILD)/CMakeCache.txt
	scripts/install-deps --package
	cmake --build $(BUILD) -j $(JOBS) --target vendrax vendrax_manual
	cd $(BUILD) && cpack -G DEB
	scripts/check-package $(BUILD)

bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	bench/goals.sh $(VENDRAX)

format:
	scripts/check-format --fix

check-format:
	scripts/check-format
