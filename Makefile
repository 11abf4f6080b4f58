# The commands of the README: `make setup`, `make run`, `make test` and
# `make package`. Each installs what is missing, configures and builds first.
# ARGS passes options on: make run ARGS="--date 15.03.1993",
# make setup ARGS='--owner "Muster GmbH"'.

BUILD      ?= build
ASAN_BUILD ?= build-asan
DATA       ?= daten
ARGS       ?=
JOBS       ?= $(shell nproc)

.PHONY: run setup test deps build build-asan format check-format bench package

run: build
	mkdir -p $(DATA)
	test -n "$$(ls -A $(DATA))" || ./$(BUILD)/src/shell/vendrax demo --data $(DATA)
	./$(BUILD)/src/shell/vendrax --data $(DATA) $(ARGS)

# The installation settings of the same data directory that `make run` uses.
setup: build
	./$(BUILD)/src/shell/vendrax setup --data $(DATA) $(ARGS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -L unit --output-on-failure -j $(JOBS)
	scripts/check-format

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DVENDRAX_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DVENDRAX_WERROR=ON -DVENDRAX_SANITIZE=ON -DVENDRAX_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The Debian package vendrax_<version>_<arch>.deb, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

format:
	scripts/check-format --fix

check-format:
	scripts/check-format
