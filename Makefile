# make run   - set up, build and start the program on the sample database
# make test  - set up, build and run every test, then again under the sanitizers
# make bench - build and run the benchmarks (not part of make test)
# make bench-sort - the grid's sort of a large result against the engine's Order By
# make install [PREFIX=/usr/local] [DESTDIR=…] - install the program and its desktop files
# make package - the Debian package build/orderquery_<version>_amd64.deb
BUILD ?= build
JOBS  ?= $(shell nproc)
# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= $(BUILD)-sanitize

.PHONY: all deps configure build run test bench bench-sort screenshot clean fuzz pg-sample install package build-sanitize

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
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
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@tools/install-deps.sh --with-packaging
	cd $(BUILD) && cpack -G DEB

# The sample order tables on a PostgreSQL server: make pg-sample DB=postgresql://…
# Not echoed: the string may hold a password.
pg-sample: build
	@test -n "$(DB)" || { echo 'usage: make pg-sample DB=<connection URI or keyword string>'; exit 2; }
	@$(BUILD)/sample/orderquery_mkdb sample/order.sql "$(DB)"

# BENCH_ARGS="--rows 100000 --rounds 3" for a quicker run.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orderquery_bench
	$(BUILD)/bench/orderquery_bench $(BENCH_ARGS)

# The grid's sort of 1,000,000 rows against the engine's Order By.
bench-sort: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orderquery_sortbench
	$(BUILD)/bench/orderquery_sortbench $(BENCH_ARGS)

screenshot: build
	tools/screenshot.sh $(BUILD) docs/window.png

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

# The tokenizer's libFuzzer target (clang); FUZZ_SECONDS to run longer.
FUZZ_SECONDS ?= 180
fuzz:
	@mkdir -p build-fuzz/corpus build-fuzz/seeds
	clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
	  sql/fuzz/TableNameFuzz.cpp sql/TableName.cpp sql/ColonParameters.cpp -o build-fuzz/tablename_fuzz
	@printf 'Select * From 訂單\r\n' > build-fuzz/seeds/1
	@printf 'Select * /* c */From "訂單" Where t = :t\r\n' > build-fuzz/seeds/2
	@printf "Select x Is Not From [dbo].[客戶] Group By x Where s = '1:2'\r\n" > build-fuzz/seeds/3
	build-fuzz/tablename_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 build-fuzz/corpus build-fuzz/seeds
