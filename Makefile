# Entry points for people and CI. Everything is built with CMake + Ninja.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each harness runs for.
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
PACKAGES := g++ cmake ninja-build ccache bison flex libboost-dev libxml2-dev \
            googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format

FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: all deps fuzz-deps configure build run test asan bench fuzz fuzz-build format format-check clean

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

# The fuzz target's own compiler and the libFuzzer runtime.
fuzz-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the engine and the libraries it links, then plays the example session.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvelt-engine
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
	bench/check_models.sh $(BUILD)
	bench/progress_overhead.sh $(BUILD)/orvelt-engine

# libFuzzer harnesses of the document loader and the query parser (see
# fuzz/README.md); not part of `make test`.
fuzz-build: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVELT_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target load_fuzzer query_fuzzer
	rm -rf $(FUZZ_BUILD)/seeds && fuzz/extract_seeds.sh tests/protocol $(FUZZ_BUILD)/seeds

fuzz: fuzz-build
	@status=0; for h in load query; do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$h $(FUZZ_BUILD)/findings/$$h; \
	  $(FUZZ_BUILD)/fuzz/$${h}_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix=$(FUZZ_BUILD)/findings/$$h/ -dict=fuzz/$$h.dict \
	    $(FUZZ_BUILD)/corpus/$$h $(FUZZ_BUILD)/seeds/$$h || status=1; \
	done; exit $$status

# Rewrites the sources of src/, tests/ and bench/ by .clang-format.
format: deps
	.ci/format.sh fix

# Fails, listing them, when sources are not formatted by .clang-format.
format-check: deps
	.ci/format.sh check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
