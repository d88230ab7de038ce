# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build play test bench clean web serve-web

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/tessaro

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/tessaro_bench

clean:
	rm -rf $(BUILD)

# The browser build (see README, "Play in the browser"): the libraries are built once into a
# cache outside the tree by scripts/web-setup.sh; `make test` never builds them.
web:
	@bash scripts/web-build.sh

serve-web: web
	@echo "Tessaro on http://localhost:8080/ (Ctrl+C stops)"
	@cd build-web && python3 -m http.server 8080 --bind 127.0.0.1
