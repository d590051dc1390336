# make play: build and run the game headless (ARGS="--seconds 60" to pass options).
# make test: build and run every test. make test-asan: the same under ASan+UBSan.
# make test-tsan: the tests labelled `threads` under ThreadSanitizer.
# make test-libcxx: the replay tests built by clang 16 with libc++, against the same recordings.
# make window: the game in a window, played with mouse and keyboard (ARGS="--size 1920x1080").
# make screenshots: the README's pictures under docs/landscape and docs/portrait again, drawn offscreen.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
LIBCXX_BUILD ?= build-libcxx
JOBS ?= $(shell nproc)
WERROR ?= ON
ARGS ?=

.PHONY: setup configure build play window screenshots test test-asan test-tsan test-libcxx bench clean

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

window: configure
	@log=$$(cmake --build $(BUILD) -j $(JOBS) --target zorv 2>&1) || { printf '%s\n' "$$log"; exit 1; }
	@./$(BUILD)/src/zorv play --window $(ARGS)

screenshots: configure
	@log=$$(cmake --build $(BUILD) -j $(JOBS) --target zorv 2>&1) || { printf '%s\n' "$$log"; exit 1; }
	@mkdir -p docs/landscape docs/portrait
	@cd docs/landscape && SDL_VIDEODRIVER=offscreen $(abspath $(BUILD))/src/zorv play --fresh --window --size 1280x720 --script ../screenshots.scn
	@cd docs/portrait && SDL_VIDEODRIVER=offscreen $(abspath $(BUILD))/src/zorv play --fresh --window --size 720x1280 --script ../screenshots.scn

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DZORV_BENCH=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TSAN=ON -DZORV_BENCH=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure --no-tests=error -j $(JOBS) -L threads

# Only the game: the replays need nothing else.
test-libcxx: setup
	@cmake -S . -B $(LIBCXX_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 -DZORV_LIBCXX=ON -DZORV_BENCH=OFF -DZORV_WINDOW=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(LIBCXX_BUILD) -j $(JOBS) --target zorv
	@cd $(LIBCXX_BUILD) && ctest --output-on-failure --no-tests=error -R '^autoplay\.replay_'

bench: build
	@./$(BUILD)/bench/zorv_bench
	@./$(BUILD)/bench/zorv_memory_bench
	@if [ -x ./$(BUILD)/bench/zorv_window_bench ]; then ./$(BUILD)/bench/zorv_window_bench; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(LIBCXX_BUILD)
