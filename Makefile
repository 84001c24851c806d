# The two everyday commands: `make run` plays the sample game, `make test` runs every test.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 15
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
RUN_ARGS ?=

.PHONY: deps configure build build-tests run test sanitize fuzz bench lint format format-check clean

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

# What a game run needs: morna and the sample game.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# That and every test executable.
build-tests: configure
	@cmake --build $(BUILD) -j $(JOBS) --target all morna_tests

# Serves the sample's hot update on a free loopback port and plays the sample against it.
run: build
	@tools/run-demo $(BUILD) $(RUN_ARGS)

test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build (Debug, ASan and UBSan) also carries the fuzz instrumentation, so `make
# fuzz` reuses it instead of compiling the tree a third time.
SAN_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DMORNA_FUZZ=ON -DMORNA_BENCH=OFF

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja $(SAN_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target all morna_tests
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every fuzz target of tests/fuzz for FUZZ_SECONDS each; fails on a crash, leak, hang or
# sanitizer report.
fuzz: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja $(SAN_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target morna_fuzz
	tests/fuzz/run-fuzzers $(SAN_BUILD) $(FUZZ_SECONDS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target morna_benchmarks
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# luacheck over the sample game's scripts with the globals `morna api --luacheck` writes.
lint: build
	@$(BUILD)/morna api --luacheck $(BUILD)/luacheckrc
	luacheck --config $(BUILD)/luacheckrc game/content/StreamingAssets/lua

CLANG_FORMAT ?= clang-format-16

format:
	@git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) -i

# Fails, naming the files, when any tracked source is not formatted.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) --dry-run --Werror

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
