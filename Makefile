# The two commands of the README: `make run` builds and starts the program with nothing but
# cmake, a compiler and make; `make test` installs what the tests lack and runs every test.
# `make test-sanitized` runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, `make bench` the benchmarks, `make fuzz` each fuzz target for a
# while, `make package` builds and checks the Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DCELLMAP_WERROR=ON

# A folder is configured again whenever the flags it was configured with change.
CONFIGURE = scripts/configure
# What the tests, the sanitizer build, the fuzzers and the package check need; a no-op when
# everything is there.
TEST_DEPS = scripts/install-test-deps

.PHONY: all run test test-sanitized bench fuzz package test-deps clean

all:
	@$(CONFIGURE) $(BUILD) "$(CMAKE_FLAGS)"
	cmake --build $(BUILD) -j $(JOBS)

run:
	@$(CONFIGURE) $(BUILD) "$(CMAKE_FLAGS)"
	cmake --build $(BUILD) -j $(JOBS) --target cellmap
	$(BUILD)/cellmap

test-deps:
	@$(TEST_DEPS)

test: test-deps
	@$(CONFIGURE) $(BUILD) "$(CMAKE_FLAGS)" tests
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A second compiler, and every test again with memory and undefined-behaviour faults fatal.
SANITIZE_BUILD ?= build-sanitize
test-sanitized: test-deps
	@$(CONFIGURE) $(SANITIZE_BUILD) "-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCELLMAP_WERROR=ON -DCELLMAP_SANITIZE=ON -DCELLMAP_BENCH=OFF" tests
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The Debian package build/cellmap_VERSION_ARCH.deb of what `cmake --install` puts in place,
# checked by lintian: no error and no warning.
package: test-deps
	@$(CONFIGURE) $(BUILD) "$(CMAKE_FLAGS)"
	cmake --build $(BUILD) -j $(JOBS) --target package
	lintian --fail-on error,warning $(BUILD)/cellmap_*.deb

bench: test-deps
	@$(CONFIGURE) $(BUILD) "$(CMAKE_FLAGS)"
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/run_benchmarks bench/expected_checksums.txt

# Each libFuzzer target of fuzz/*_fuzz.cpp runs for FUZZ_SECONDS and prints how many inputs it
# ran; a crash, a leak or an input slower than FUZZ_INPUT_SECONDS fails the target, and the
# input that did it is kept as $(FUZZ_BUILD)/NAME-crash-... (or -leak-, -timeout-). A target
# starts from the seeds in fuzz/corpus/NAME/, if there are any, and keeps what it finds in
# $(FUZZ_BUILD)/NAME-corpus/, never among the seeds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_INPUT_SECONDS ?= 10
fuzz: test-deps
	@$(CONFIGURE) $(FUZZ_BUILD) "-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCELLMAP_FUZZ=ON -DCELLMAP_BENCH=OFF"
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for source in fuzz/*_fuzz.cpp; do \
	  name=$$(basename $$source .cpp); log=$(FUZZ_BUILD)/$$name.log; \
	  found=$(FUZZ_BUILD)/$$name-corpus; mkdir -p $$found; \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  $(FUZZ_BUILD)/fuzz/$$name $$found $$seeds -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_INPUT_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/$$name- -print_final_stats=1 >$$log 2>&1 \
	    || { echo "== $$name failed:"; tail -n 40 $$log; exit 1; }; \
	  echo "== $$name: $$(grep -E '^Done' $$log)"; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
