# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Debug
# Debug builds carry line tables only (file and line in every backtrace): full
# debug information of Qt-heavy code doubles the build's time and size.
# `make DEBUG_FLAGS="-O0 -g"` in a fresh build folder gives everything. CI
# (CI set) builds without debug information: nobody reads its backtraces in a
# debugger, and the test executables link and load faster without it.
DEBUG_FLAGS ?= $(if $(CI),-O0,-O0 -g1)
JOBS ?= $(shell nproc)
# Tests run two per core: many of them wait on the programs they start, the
# X server or the MariaDB server (2 cores: the suite in 330 s instead of 384 s).
TEST_JOBS ?= $(shell expr 2 \* $(JOBS))
# CI (CI set in the environment, as .ci/run has it) builds with warnings as
# errors; taken when the build folder is configured.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build test run clean fuzz bench check-asan check-tsan

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(DEBUG_FLAGS)" -DVX_WERROR=$(WERROR); \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

# Installs what is missing, builds the program alone and starts it on the
# settings of the machine and the user: a first start creates the default
# archive and type database. ZadaRud needs a desktop (X11 or Wayland).
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ZadaRud
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "ZadaRud needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set."; \
	  exit 1; \
	fi
	@$(BUILD_DIR)/bin/ZadaRud

# The libFuzzer targets, built with clang in build-fuzz and run for
# FUZZ_SECONDS each (scripts/run-fuzzers.sh); not part of `make test`.
fuzz: deps
	@bash scripts/install-deps.sh deps/fuzz-packages.txt
	@bash scripts/run-fuzzers.sh

# The benchmark programs of bench/, built in Release in build-release and run
# one after the other; each prints its figures.
bench: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS) --target bench
	@for program in build-release/bin/bench_*; do echo "== $$program"; "$$program" || exit 1; done

# Everything built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and the whole suite run there (cmake/VxSanitize.cmake); not part
# of `make test`.
check-asan: deps
	@if [ ! -f build-asan/build.ninja ]; then \
	  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(DEBUG_FLAGS)" -DVX_SANITIZE=ON; \
	fi
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# The tests of our threads (label "tsan") built with ThreadSanitizer in
# build-tsan and run there (cmake/VxThreadSanitize.cmake); not part of
# `make test`.
check-tsan: deps
	@if [ ! -f build-tsan/build.ninja ]; then \
	  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(DEBUG_FLAGS)" -DVX_TSAN=ON; \
	fi
	@cmake --build build-tsan -j $(JOBS) --target vx_tsan_tests
	@cd build-tsan && ctest --output-on-failure -j $(JOBS) -L tsan

clean:
	rm -rf $(BUILD_DIR)
