# The front door. `make play` and `make test` set the machine up, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TYPE       ?= RelWithDebInfo
WERROR     ?= OFF
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DTUGDOLL_WERROR=$(WERROR)

.PHONY: setup configure build play test test-asan fuzz bench clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game and what it links, not the tests: the window opens as soon as the game is built.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tugdoll
	$(BUILD)/bin/tugdoll $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Same tests under AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first report. Of the
# levels' recorded runs (label "levels"), the first and the last level: the others replay the same code.
ASAN_LEVELS = /Level(1|25)[ ]
test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUGDOLL_SANITIZE=ON -DTUGDOLL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -LE levels && \
		ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -L levels -R '$(ASAN_LEVELS)'

# Every fuzzer under libFuzzer, FUZZ_SECONDS seconds in all, split evenly (at least 1 s each).
FUZZERS = fuzz-nrbf fuzz-scene fuzz-input-script fuzz-save-json
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUGDOLL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	@each=$$(( $(FUZZ_SECONDS) / $(words $(FUZZERS)) )); [ $$each -ge 1 ] || each=1; \
	for f in $(FUZZERS); do bash scripts/fuzz.sh $(FUZZ_BUILD)/bin/$$f $$each || exit 1; done

bench: build
	@bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
