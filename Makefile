# make play: build and run the game headless (ARGS="--seconds 60" to pass options).
# make test: build and run every test. make test-asan: the same under ASan+UBSan.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
WERROR ?= ON
ARGS ?=

.PHONY: setup configure build play test test-asan bench clean

setup:
	@sh scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_WERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game, and its build log only when the build fails.
play: configure
	@log=$$(cmake --build $(BUILD) -j $(JOBS) --target zorv 2>&1) || { printf '%s\n' "$$log"; exit 1; }
	@./$(BUILD)/src/zorv play $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DZORV_BENCH=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD)/bench/zorv_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
