# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
DATA       ?= daten
JOBS       ?= $(shell nproc)

.PHONY: run test deps build build-asan format check-format bench

run: build
	mkdir -p $(DATA)
	test -n "$$(ls -A $(DATA))" || ./$(BUILD)/src/shell/vendrax demo --data $(DATA)
	./$(BUILD)/src/shell/vendrax --data $(DATA)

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

bench: build
	for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

format:
	scripts/check-format --fix

check-format:
	scripts/check-format
