# Front door of the build. Every target first makes sure the Debian packages are there.
BUILD        ?= build
BUILD_RUN    ?= build-run
BUILD_ASAN   ?= build-asan
BUILD_TSAN   ?= build-tsan
BUILD_BENCH  ?= build-bench
BUILD_FUZZ   ?= build-fuzz
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GAME         ?= $(BUILD_RUN)/demo-game
SHOTS        ?= --shot-at 500,1500,2500,3500,5200,6000,9000,10000,10800,13500,17000 --shot-dir $(BUILD_RUN)/shots
# The player's clicks and wheel turns of a headless `make run`.
RUN_INPUT    ?= --input demo/run-input.txt

.PHONY: all deps build run test test-crash test-asan test-replays test-tsan bench fuzz format docs clean

all: build

# The packages of the tests too; `make run` and `make bench` ask for their own.
deps:
	@scripts/ensure-deps.sh test

# The runtime, the tools, the sample game and the tests; the benchmarks only by `make bench`.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVREL_WERROR=ON \
		-DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only what a player needs. Headless without a display: the game's log goes to the
# terminal and screenshots to build-run/shots.
run:
	@scripts/ensure-deps.sh run
	@cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVREL_WERROR=ON \
		-DTOVREL_TESTS=OFF -DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_RUN) -j $(JOBS) --target tovrel demo_game
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		mkdir -p $(BUILD_RUN)/shots; \
		echo "$(BUILD_RUN)/src/app/tovrel --headless --log /dev/stdout $(RUN_INPUT) $(SHOTS) $(GAME)"; \
		$(BUILD_RUN)/src/app/tovrel --headless --log /dev/stdout $(RUN_INPUT) $(SHOTS) $(GAME); \
		echo "screenshots: $(BUILD_RUN)/shots"; \
	else \
		echo "$(BUILD_RUN)/src/app/tovrel $(GAME)"; \
		$(BUILD_RUN)/src/app/tovrel $(GAME); \
	fi

# The system-call tables of docs/syscalls.md, made again from the catalogue.
docs: build
	@cmake --build $(BUILD) --target syscall_doc

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A child saving in a loop, killed at random points 2,000 times: every slot
# must stay a whole save, the old one or the new one.
test-crash: build
	@rm -rf $(BUILD)/crash-sweep
	$(BUILD)/tests/persist/persist_crash_sweep $(BUILD)/crash-sweep 2000

test-asan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DTOVREL_WERROR=ON -DTOVREL_SANITIZE=ON -DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@# The window tests draw with SDL's software renderer: a GL driver loaded and
	@# unloaded by SDL leaks where the leak checker can no longer name it.
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
		ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)

# Only the fuzz targets' replays of their corpora and seeds under ASan+UBSan, in
# the build of test-asan (about 80 s of building on two cores): CI runs this.
test-replays: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DTOVREL_WERROR=ON -DTOVREL_SANITIZE=ON -DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS) --target fuzz_replays
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS) -R '^replay_'

# The threaded parts (the scaler's workers and their row sharing, the audio streaming
# thread with the script calls and the mixer) under ThreadSanitizer; only their test
# programs are built.
test-tsan: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTOVREL_WERROR=ON -DTOVREL_SANITIZE_THREAD=ON -DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS) --target graphics_tests sound_tests
	TSAN_OPTIONS=halt_on_error=1 $(BUILD_TSAN)/tests/graphics/graphics_tests \
		--gtest_filter='Scaler*:ScalerSplit*:RowSplit*:WorkerPool*'
	TSAN_OPTIONS=halt_on_error=1 $(BUILD_TSAN)/tests/sound/sound_tests \
		--gtest_filter='EngineTest*:ChannelTest*:ThreadedMixing*'

bench:
	@scripts/ensure-deps.sh bench
	@cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 \
		--benchmark_report_aggregates_only=true || exit 1; done

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTOVREL_FUZZ=ON -DTOVREL_TESTS=OFF -DTOVREL_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@scripts/run-fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

format: deps
	@find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_RUN) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_BENCH) $(BUILD_FUZZ)
