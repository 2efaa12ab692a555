# Entry points: `make run`, `make test`, `make bench`, `make fuzz`, `make fuzz-long`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps run build test bench fuzz fuzz-long clean

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVESPOLAR_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	@if [ -x build/release/src/application/vespolar ]; then \
	    exec build/release/src/application/vespolar; \
	elif [ -x build/release/src/vescalculator/vescalculator ]; then \
	    exec build/release/src/vescalculator/vescalculator; \
	else \
	    echo "No application is built yet."; \
	fi

test: deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVESPOLAR_SANITIZE=ON -DVESPOLAR_BUILD_TESTS=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

# Every benchmark runs; one table ends the run. A benchmark whose work failed fails the run;
# a missed target fails it only with BENCH_STRICT=1.
BENCH_STRICT ?= 0
bench:
	@./scripts/install-deps --bench
	cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVESPOLAR_BUILD_TESTS=OFF -DVESPOLAR_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target benchmarks
	BENCH_STRICT=$(BENCH_STRICT) ./scripts/run-benchmarks build/bench

# Each fuzz target runs a fixed number of inputs from a fixed seed (clang, libFuzzer).
fuzz: deps
	cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DVESPOLAR_FUZZ=ON -DVESPOLAR_BUILD_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target run_fuzzers

# Not for CI: every fuzz target for FUZZ_SECONDS from its kept corpus, leaks checked after
# every input; inputs that reach new code are merged back into tests/fuzz/corpus/. FUZZ_JOBS
# targets run at once.
FUZZ_SECONDS ?= 240
FUZZ_JOBS ?= 1
fuzz-long: deps
	cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DVESPOLAR_FUZZ=ON -DVESPOLAR_BUILD_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	tests/fuzz/run-long build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Every picture for looking at the program, into build/screenshots/ (under xvfb-run).
.PHONY: screenshots
screenshots: deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVESPOLAR_SANITIZE=ON -DVESPOLAR_BUILD_TESTS=ON
	cmake --build build/test -j $(JOBS)
	./scripts/screenshots

clean:
	rm -rf build
