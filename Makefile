# Thin commands over the presets of CMakePresets.json. Each first installs the packages that it needs.

JOBS ?= $(shell nproc)
CORPUS ?= examples/samples
FUZZ_SECONDS ?= 10
PREFIX ?= /usr/local

SOURCES = $(shell find bench examples fuzz include src standins tests -name '*.[ch]pp' -o -name '*.[ch]' 2>/dev/null)

# $(call build,preset,targets)
build = cmake --preset $(1) --log-level=WARNING && cmake --build build/$(1) -j $(JOBS) --target $(2)
run_tests = $(call build,$(1),tests) && ctest --test-dir build/$(1) -j $(JOBS) --output-on-failure --no-tests=error

.PHONY: all demo test check format bench fuzz install check-install clean
.NOTPARALLEL:

all:
	@tools/install-packages build
	$(call build,release,all)

demo:
	@tools/install-packages build standins
	$(call build,release,host serve_standins)
	@tools/run-demo build/release/examples/host

test:
	@tools/install-packages build standins test bench
	$(call run_tests,release)

check:
	@tools/install-packages build standins test bench format
	@clang-format --dry-run --Werror $(SOURCES)
	$(call run_tests,asan)
	$(call run_tests,tsan)

format:
	@tools/install-packages format
	@clang-format -i $(SOURCES)

bench:
	@tools/install-packages build standins bench
	$(call build,release,benchmarks)
	@failed=; \
	for program in build/release/bench/*_bench; do CORPUS=$(CORPUS) $$program || failed="$$failed $${program##*/}"; done; \
	if [ -n "$$failed" ]; then echo "make bench: these benchmark programs failed:$$failed" >&2; exit 1; fi

fuzz:
	@tools/install-packages build standins fuzz
	$(call build,fuzz,fuzzers)
	tools/run-fuzzers $(FUZZ_SECONDS) $(wildcard $(CORPUS))

install: all
	cmake --install build/release --prefix $(PREFIX)

check-install: all
	@tools/install-packages standins
	$(call build,release,serve_standins)
	tools/check-install

clean:
	rm -rf build
