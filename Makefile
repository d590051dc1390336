# make play: build and run the game headless (ARGS="--seconds 60" to pass options).
# make test: build and run every test. make test-asan: the same under ASan+UBSan.
# make test-tsan: the tests labelled `threads` under ThreadSanitizer.
# make test-libcxx: the replay tests built by clang 16 with libc++, against the same recordings.
# make window: the game in a window, played with mouse and keyboard (ARGS="--size 1920x1080").
# make screenshots: the README's pictures under docs/landscape and docs/portrait again, drawn offscreen.
# make install PREFIX=DIR: zorv, its manual page and docs under DIR (default /usr/local).
# make format-check: clang-format's verdict on every tracked C++ file of src/, tests/, bench/.
# make tidy: clang-tidy's checks (.clang-tidy) over src/, from the build's compile_commands.json.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
LIBCXX_BUILD ?= build-libcxx
JOBS ?= $(shell nproc)
WERROR ?= OFF
PREFIX ?= /usr/local
ARGS ?=
CLANG_FORMAT ?= clang-format-16
CLANG_TIDY ?= clang-tidy-16

.PHONY: setup setup-test configure configure-game build game play window screenshots install test test-asan test-tsan test-libcxx format-check tidy bench clean

setup:
	@sh scripts/setup.sh

setup-test:
	@sh scripts/setup.sh test

configure: setup-test
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_WERROR=$(WERROR) -DBUILD_TESTING=ON > /dev/null

# The game alone needs none of the test-only packages.
configure-game: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_WERROR=$(WERROR) -DBUILD_TESTING=OFF > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game, with Ninja's progress ([12/140] ...) as it builds.
game: configure-game
	@cmake --build $(BUILD) -j $(JOBS) --target zorv

play: game
	@./$(BUILD)/src/zorv play $(ARGS)

window: game
	@./$(BUILD)/src/zorv play --window $(ARGS)

install: game
	@cmake --install $(BUILD) --prefix $(PREFIX)

screenshots: game
	@mkdir -p docs/landscape docs/portrait
	@cd docs/landscape && SDL_VIDEODRIVER=offscreen $(abspath $(BUILD))/src/zorv play --fresh --window --size 1280x720 --script ../screenshots.scn
	@cd docs/portrait && SDL_VIDEODRIVER=offscreen $(abspath $(BUILD))/src/zorv play --fresh --window --size 720x1280 --script ../screenshots.scn

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup-test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DZORV_BENCH=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE slurm

test-tsan: setup-test
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TSAN=ON -DZORV_BENCH=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure --no-tests=error -j $(JOBS) -L threads

# Only the game: the replays need nothing else.
test-libcxx: setup
	@cmake -S . -B $(LIBCXX_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 -DZORV_LIBCXX=ON -DZORV_BENCH=OFF -DZORV_WINDOW=OFF -DZORV_WERROR=$(WERROR) > /dev/null
	@cmake --build $(LIBCXX_BUILD) -j $(JOBS) --target zorv
	@cd $(LIBCXX_BUILD) && ctest --output-on-failure --no-tests=error -R '^autoplay\.replay_'

format-check: setup-test
	@git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' | \
	  xargs -0 $(CLANG_FORMAT) --dry-run -Werror

# Every finding is an error (.clang-tidy): the run fails on the first file with one, after all ran.
tidy: build
	@run-$(CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p $(BUILD) -j $(JOBS) -quiet '^$(CURDIR)/src/'

bench: build
	@./$(BUILD)/bench/zorv_bench
	@./$(BUILD)/bench/zorv_memory_bench
	@if [ -x ./$(BUILD)/bench/zorv_window_bench ]; then ./$(BUILD)/bench/zorv_window_bench; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(LIBCXX_BUILD)
