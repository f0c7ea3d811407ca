# The two commands of the README: `make run` and `make test`. `make bench` runs the benchmarks.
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

# The Debian package build/cellmap_VERSION_ARCH.deb of what `cmake --install` puts in place.
package: all
	cmake --build $(BUILD) --target package

bench: all
	$(BUILD)/bench/run_benchmarks bench/expected_checksums.txt

# Each libFuzzer target runs for FUZZ_SECONDS; its last line tells how many inputs it ran.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
fuzz:
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELLMAP_FUZZ=ON -DCELLMAP_TESTS=OFF -DCELLMAP_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for target in $(FUZZ_BUILD)/fuzz/*_fuzz; do \
	  name=$$(basename $$target); log=$(FUZZ_BUILD)/$$name.log; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 >$$log 2>&1 \
	    || { echo "== $$name failed:"; tail -n 40 $$log; exit 1; }; \
	  echo "== $$name: $$(grep -E '^Done' $$log)"; \
	done

clean:
	rm -rf $(BUILD)
