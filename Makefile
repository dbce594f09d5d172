# Thin front end over CMake. `make test` is what CI and a new user run.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
TSAN_DIR       ?= build-tsan
RELEASE_DIR    ?= build-release
FUZZ_DIR       ?= build-fuzz
FUZZ_SECONDS   ?= 60
PREFIX         ?= /usr/local
GENERATOR      ?= Ninja
CMAKE_ARGS     ?=

SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
# GCC's "may be used uninitialized" analysis is unreliable on sanitizer-
# instrumented code and flags Boost's optional inside property_tree there.
SANITIZE_CXX_FLAGS := -O1 $(SANITIZE_FLAGS) -Wno-maybe-uninitialized
export ASAN_OPTIONS  ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

# The thread sanitizer runs only the programs whose cases use threads (CTest
# label "concurrency"); a reported race fails the run. GCC notes that TSan
# does not model atomic_thread_fence, which Boost.Asio's handler completion
# uses; ConvertIP only opens a probe socket on the calling thread and never
# runs an io_context, so that note is switched off for the C++ sources.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
TSAN_CXX_FLAGS := -O1 $(TSAN_FLAGS) -Wno-maybe-uninitialized -Wno-tsan
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1

# The instrumented builds leave the Python module out: an extension built with
# the sanitizers cannot load into the plain interpreter.

# Coverage-guided fuzzing with clang's libFuzzer: the libraries get the
# fuzzer's coverage hooks and the sanitizers, the fuzz targets link libFuzzer.
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -g -O1

.PHONY: deps configure build test test-sanitize test-tsan bench bench-python fuzz install check-install package check-packages format clean demo demo-distributed docs

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DOSTREL_BUILD_TESTS=ON -DOSTREL_BUILD_BENCHMARKS=ON $(CMAKE_ARGS)

# `make install` and `make package` need neither GoogleTest nor Google
# Benchmark: a fresh build folder is configured without tests and benchmarks,
# an existing one (from `make test`) is reused as it is.
INSTALL_CONFIGURE_ARGS = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF)

build: configure
	cmake --build $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_PYTHON=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_CXX_FLAGS)" -DCMAKE_C_FLAGS="-O1 $(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" $(CMAKE_ARGS)
	cmake --build $(SANITIZE_DIR)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_PYTHON=OFF -DCMAKE_CXX_FLAGS="$(TSAN_CXX_FLAGS)" \
	  -DCMAKE_C_FLAGS="-O1 $(TSAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$(TSAN_FLAGS)" $(CMAKE_ARGS)
	cmake --build $(TSAN_DIR) --target concurrency_tests
	ctest --test-dir $(TSAN_DIR) --output-on-failure -L concurrency

bench: deps
	cmake -S . -B $(RELEASE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(RELEASE_DIR)
	./scripts/run-benchmarks.sh $(RELEASE_DIR)/bench

# The Python benchmarks (python/bench/) against the Release build's package,
# each printing its ratios to its anchor.
bench-python: deps
	cmake -S . -B $(RELEASE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(RELEASE_DIR) --target ostrel_python
	for bench in python/bench/bench_*.py; do \
	  PYTHONPATH=$(RELEASE_DIR)/python /usr/bin/python3 $$bench || exit 1; done

# Runs every fuzz target for FUZZ_SECONDS seconds (make fuzz FUZZ_SECONDS=30).
fuzz:
	./scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G $(GENERATOR) --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Debug \
	  -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_FUZZERS=ON -DOSTREL_BUILD_PYTHON=OFF \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" $(CMAKE_ARGS)
	cmake --build $(FUZZ_DIR)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/run-fuzzers.sh $(FUZZ_DIR)

install:
	./scripts/install-deps.sh build
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) $(INSTALL_CONFIGURE_ARGS) $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

check-install: build
	./scripts/check-install.sh $(BUILD_DIR)

# Debian packages libostrel14, libostrel-dev and ostrel-tools in
# $(BUILD_DIR)/packages/, from the existing build folder.
package:
	./scripts/install-deps.sh package
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) $(INSTALL_CONFIGURE_ARGS) $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) --target package
	@ls -l $(BUILD_DIR)/packages/*.deb

check-packages: package
	./scripts/check-packages.sh $(BUILD_DIR)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(RELEASE_DIR) $(FUZZ_DIR)

DEMO_OUTPUT := $(BUILD_DIR)/demo/tarvio-settings.xml
DEMO_CLOUD  := $(BUILD_DIR)/demo/cloud_pipeline.pcd

# Converts the sample legacy settings in examples/settings/ into one Tarvio file,
# then runs the example cloud pipeline on its configuration.
demo: configure
	cmake --build $(BUILD_DIR) --target settings-converter ostrel-cloud-pipeline
	@mkdir -p $(dir $(DEMO_OUTPUT))
	$(BUILD_DIR)/tools/settings_converter/settings-converter \
	  --tarvio-template examples/settings/tarvio-template.xml \
	  --halcett-settings examples/settings/halcett.ini \
	  --pellam-calibration-file examples/settings/pellam-kestrin.xml \
	  --lidars-to-use north,east,gate \
	  --output-file $(DEMO_OUTPUT)
	@echo "First lines of $(DEMO_OUTPUT):"
	@head -n 30 $(DEMO_OUTPUT)
	$(BUILD_DIR)/examples/cloud_pipeline/ostrel-cloud-pipeline \
	  --configuration-settings examples/cloud_pipeline/configuration.xml \
	  --frames 50 --output $(DEMO_CLOUD)
	@echo "The last coloured cloud went to $(DEMO_CLOUD)"

DEMO_DDS_CONFIG := file://$(CURDIR)/dds/config/cyclonedds-loopback.xml
DEMO_DDS_DOMAIN ?= 42
DEMO_DDS_CLOUD  := $(BUILD_DIR)/demo/cloud_pipeline_distributed.pcd

# The example split over two processes that meet on DDS over the loopback
# interface: the subscriber starts first, the publisher waits for it, sends
# 50 clouds at 10 Hz with their transforms, and each prints its summary.
demo-distributed: configure
	cmake --build $(BUILD_DIR) --target ostrel-cloud-pipeline
	@mkdir -p $(dir $(DEMO_DDS_CLOUD))
	CYCLONEDDS_URI=$(DEMO_DDS_CONFIG) timeout 60 \
	  $(BUILD_DIR)/examples/cloud_pipeline/ostrel-cloud-pipeline \
	  --configuration-settings examples/cloud_pipeline/configuration.xml \
	  --subscribe /points --domain $(DEMO_DDS_DOMAIN) --frames 50 --idle 5 \
	  --output $(DEMO_DDS_CLOUD) & subscriber=$$!; \
	CYCLONEDDS_URI=$(DEMO_DDS_CONFIG) timeout 60 \
	  $(BUILD_DIR)/examples/cloud_pipeline/ostrel-cloud-pipeline \
	  --configuration-settings examples/cloud_pipeline/configuration.xml \
	  --publish /points --domain $(DEMO_DDS_DOMAIN) --frames 50 --wait 5; publisher=$$?; \
	wait $$subscriber; status=$$?; \
	test $$publisher -eq 0 && test $$status -eq 0

# API reference of the public headers, generated by Doxygen.
docs:
	./scripts/install-deps.sh docs
	@mkdir -p $(BUILD_DIR)/docs
	OSTREL_DOCS_DIR=$(BUILD_DIR)/docs OSTREL_VERSION=14.0.0 doxygen docs/Doxyfile
	@echo "API reference: $(BUILD_DIR)/docs/html/index.html"
