# The two commands of the README: `make run` and `make test`. `make test-sanitized` runs the
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, `make bench` the
# benchmarks, `make fuzz` each fuzz target for a while, `make package` builds the Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DCELLMAP_WERROR=ON

.PHONY: all run test test-sanitized bench fuzz package configure clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target cellmap
	$(BUILD)/cellmap

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A second compiler, and every test again with memory and undefined-behaviour faults fatal.
SANITIZE_BUILD ?= build-sanitize
test-sanitized:
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELLMAP_WERROR=ON -DCELLMAP_SANITIZE=ON -DCELLMAP_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The Debian package build/cellmap_VERSION_ARCH.deb of what `cmake --install` puts in place.
package: all
	cmake --build $(BUILD) --target package

bench: all
	$(BUILD)/bench/run_benchmarks bench/expected_checksums.txt

# Each libFuzzer target of fuzz/*_fuzz.cpp runs for FUZZ_SECONDS and prints how many inputs it
# ran; a crash, a leak or an input slower than FUZZ_INPUT_SECONDS fails the target, and the
# input that did it is kept as $(FUZZ_BUILD)/NAME-crash-... (or -leak-, -timeout-).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_INPUT_SECONDS ?= 10
fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELLMAP_FUZZ=ON -DCELLMAP_TESTS=OFF -DCELLMAP_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for source in fuzz/*_fuzz.cpp; do \
	  name=$$(basename $$source .cpp); log=$(FUZZ_BUILD)/$$name.log; \
	  $(FUZZ_BUILD)/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_INPUT_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/$$name- -print_final_stats=1 >$$log 2>&1 \
	    || { echo "== $$name failed:"; tail -n 40 $$log; exit 1; }; \
	  echo "== $$name: $$(grep -E '^Done' $$log)"; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
