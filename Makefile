# Entry points for people and CI. Everything is built with CMake + Ninja.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
PACKAGES := g++ cmake ninja-build ccache bison flex libboost-dev libxml2-dev \
            googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format

.PHONY: all deps configure build run test asan bench format format-check clean

all: build

# Installs only what is missing; does nothing when everything is present.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orvelt-engine < examples/session.txt

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELT_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/*_bench; do if [ -x "$$b" ]; then "$$b" || exit 1; fi; done

# Rewrites the sources of src/, tests/ and bench/ by .clang-format.
format: deps
	.ci/format.sh fix

# Fails, listing them, when sources are not formatted by .clang-format.
format-check: deps
	.ci/format.sh check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
