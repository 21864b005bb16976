# make run   - set up, build and start the program on the sample database
# make test  - set up, build and run every test
# make bench - build and run the benchmarks (not part of make test)
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test bench screenshot clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orderquery

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

screenshot: build
	tools/screenshot.sh $(BUILD) docs/window.png

clean:
	rm -rf $(BUILD)
