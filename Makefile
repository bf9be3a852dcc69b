# Korvane: `make run` builds and starts the program, `make test` builds and runs every test,
# `make sanitize` runs them under the sanitizers, `make fuzz` runs the fuzz targets.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-checked configure build run test fuzz sanitize clean

all: build

deps:
	./scripts/install-deps

deps-checked:
	./scripts/install-deps --checked

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	cd $(BUILD)/korvane && ./korvane

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300

# Runs every fuzz target for FUZZ_SECONDS seconds each (default 60).
fuzz: deps-checked
	./scripts/fuzz run

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# every fuzz target over its committed corpus.
sanitize: deps-checked
	./scripts/fuzz test
	./scripts/fuzz replay

clean:
	rm -rf $(BUILD) build-fuzz
