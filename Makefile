# Tessera: make run (builds and opens the showcase), make test, make bench.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON
JOBS ?= $(shell nproc)
SHOWCASE ?= $(BUILD_DIR)/examples/showcase.app
SCREENSHOT ?= $(BUILD_DIR)/showcase.png

.PHONY: all deps configure build run test unit e2e bench format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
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

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
