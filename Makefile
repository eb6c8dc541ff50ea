# Tessera: make run (builds and opens the showcase), make test, make bench.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SHOWCASE ?= $(BUILD_DIR)/examples/showcase.app
SCREENSHOT ?= $(BUILD_DIR)/showcase.png

.PHONY: all deps configure build run test unit e2e bench format clean fuzz test-sanitize \
  install deb

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DTESSERA_BUILD_TESTS=ON \
	  -DTESSERA_BUILD_BENCH=ON

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# make run installs and builds only what the showcase needs: a build folder made by it
# has no tests until make build or make test turns them on (and installs their peers).
run:
	@tools/install-deps.sh run
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DTESSERA_BUILD_TESTS=OFF \
	    -DTESSERA_BUILD_BENCH=OFF; \
	fi
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tessera showcase
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD_DIR)/tessera run $(SHOWCASE); \
	else \
	  echo "No display: running under Xvfb and writing a screenshot."; \
	  tools/with-display.sh $(BUILD_DIR)/tessera run $(SHOWCASE) \
	    --screenshot $(SCREENSHOT) --exit-after-load; \
	fi

test: build
	@tools/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

unit: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -L unit -j 2

e2e: build
	@tools/with-display.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -L e2e

bench: build
	@tools/with-display.sh tools/run-benchmarks.sh $(BUILD_DIR)

# The unit tests built with the address and undefined-behaviour sanitizers, in a build
# folder of their own (GCC's -Wmaybe-uninitialized is wrong under the sanitizers, so no
# -Werror there). tests/sanitize/lsan.supp names the library leaks that are not ours.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTESSERA_SANITIZE=ON -DTESSERA_BUILD_BENCH=OFF
# LeakSanitizer's tracer crashes on the thread-local storage of GIO's TLS module (a fault
# of the sanitizer runtime with this C library, not a leak), so the TLS test runs with
# the address and undefined-behaviour checks but without the leak check.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
NO_LEAK_CHECK = ^HttpClientTls\.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja $(SANITIZE_FLAGS)
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target unit_tests
	@$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -L unit \
	  -E '$(NO_LEAK_CHECK)' -j 2
	@$(SANITIZE_ENV) ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(SANITIZE_DIR) \
	  --output-on-failure -L unit -R '$(NO_LEAK_CHECK)'

# Every fuzz target of tests/fuzz, built with clang and libFuzzer in a build folder of
# its own, runs for FUZZ_SECONDS; crashes land in $(FUZZ_DIR)/tests/fuzz/crashes.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTESSERA_FUZZ=ON -DTESSERA_BUILD_BENCH=OFF
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja $(FUZZ_FLAGS)
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@tools/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)

# Installs tessera, the core library with its headers, the CMake package and the
# pkg-config file, the man page and the bash completion under PREFIX.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package of the runner (build/tessera_VERSION_ARCH.deb); its dependencies
# come from dpkg-shlibdeps.
deb: build
	@cd $(BUILD_DIR) && cpack -G DEB
