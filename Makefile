# make run   - set up, build the program alone and start it on the sample database
# make test  - set up, build and run every test, then again under the sanitizers
# make bench - build and run the benchmarks (not part of make test; BENCH_PG=no without PostgreSQL)
# make tsan  - build under ThreadSanitizer and run every test there
# make bench-sort - the grid's sort of a large result against the engine's Order By
# make install [PREFIX=/usr/local] [DESTDIR=…] - install what the package installs, stripped as there
# make uninstall [PREFIX=/usr/local] [DESTDIR=…] - remove what make install put there
# make package - the Debian package build/orderquery_<version>_amd64.deb
# make fuzz  - the text rules under libFuzzer, three minutes (FUZZ_SECONDS=…)
BUILD ?= build
TSAN_BUILD ?= build-tsan
JOBS  ?= $(shell nproc)
# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= $(BUILD)-sanitize

.PHONY: all deps configure build program run test bench bench-sort tsan screenshot clean fuzz pg-sample install package build-sanitize

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program and its sample database alone: the tests and the package files wait for make test.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orderquery sample_database

run: program
	$(BUILD)/orderquery

build-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDERQUERY_SANITIZE=ON > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test:
	@$(MAKE) --no-print-directory -j2 build build-sanitize
	@tools/install-deps.sh --with-postgres --with-packaging
	tools/run-tests.sh $(BUILD) $(JOBS) $(SANITIZE_BUILD)

PREFIX ?= /usr/local
install: build
	packaging/install.sh install $(BUILD) "$(PREFIX)" "$(DESTDIR)"

.PHONY: uninstall
uninstall: build
	packaging/install.sh uninstall $(BUILD) "$(PREFIX)" "$(DESTDIR)"

package: build
	@tools/install-deps.sh --with-packaging
	cd $(BUILD) && cpack -G DEB

# The whole suite with ThreadSanitizer: any race between the window's thread
# and the database worker fails the test that meets it.
tsan: deps
	@tools/install-deps.sh --with-postgres --with-packaging
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDERQUERY_TSAN=ON > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" tools/run-tests.sh $(TSAN_BUILD) $(JOBS)

# The sample order tables on a PostgreSQL server: make pg-sample DB=postgresql://…
# Not echoed: the string may hold a password.
pg-sample: build
	@test -n "$(DB)" || { echo 'usage: make pg-sample DB=<connection URI or keyword string>'; exit 2; }
	@$(BUILD)/sample/orderquery_mkdb sample/order.sql "$(DB)"

# Every goal in one run: the shapes of result, PostgreSQL's among them on a
# throwaway server (tools/bench.sh starts and stops it), then the wait box's
# figures; what they print is left in bench/RESULTS.md. BENCH_ARGS="--rows
# 100000 --rounds 3" for a quicker run (--shape NAME for one shape);
# WAIT_BENCH_ARGS likewise for the wait box's figures (10,000,000 rows by
# default). BENCH_PG=no runs without PostgreSQL: no server is installed or
# started, and its rows are left out.
BENCH_PG ?= yes
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orderquery_bench
	@[ "$(BENCH_PG)" = no ] || tools/install-deps.sh --with-postgres
	BENCH_PG=$(BENCH_PG) tools/bench.sh $(BUILD) "$(BENCH_ARGS)" "$(WAIT_BENCH_ARGS)"

# The grid's sort of 1,000,000 rows against the engine's Order By.
bench-sort: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orderquery_sortbench
	$(BUILD)/bench/orderquery_sortbench $(BENCH_ARGS)

screenshot: program
	tools/screenshot.sh $(BUILD) docs/window.png

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

# The text rules' libFuzzer target (sql/FUZZING.md), in a build folder of its
# own configured with clang; FUZZ_SECONDS to run longer.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
fuzz:
	@tools/install-deps.sh --with-fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDERQUERY_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target textrules_fuzz
	@mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/sql/textrules_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	  -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus sql/fuzz/seeds
