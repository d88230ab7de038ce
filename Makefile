# The commands of the README: `make play`, `make check` (the quick loop) and `make test` (what CI
# runs: the quick loop, kill trials of the store (a short round), the score service on
# PostgreSQL, then the suite and a long autoplay under ASan+UBSan, then fuzzing, then the browser
# build and its smoke test).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
# Seconds of fuzzing per target, after its seed corpus is replayed.
FUZZ_SECONDS ?= 60
AUTOPLAY_FRAMES ?= 100000

ASAN_CHECKS := halt_on_error=1:detect_stack_use_after_return=1
SANITIZER_ENV := ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0
# Tests that draw through the GL driver (Mesa's software rasteriser here). Its allocations are
# made in a driver that is unloaded before the leak check, so they show as "<unknown module>"
# and no suppression can name them, and LeakSanitizer's tracer itself can crash on the driver's
# threads. These tests run with every ASan and UBSan check but the leak check.
GL_TESTS := ^((WindowedTest|RenderTest|Cases/RenderImageTest|GameSceneLookTest|Windows/SettingsLookTest)[.]|PlayerLoop$$)

.PHONY: setup build play check test sanitize fuzz soak postgres bench package clean web serve-web
.PHONY: serve-world web-smoke web-replay

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/tessaro

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_WERROR=ON \
	  -DTESSARO_SANITIZE=address,undefined -DTESSARO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -E '$(GL_TESTS)'
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=0 \
	  ctest --output-on-failure -j $(JOBS) -R '$(GL_TESTS)'
	@rm -rf $(ASAN_BUILD)/autoplay-data
	$(SANITIZER_ENV) ./$(ASAN_BUILD)/tessaro --headless --autoplay --frames $(AUTOPLAY_FRAMES) \
	  --seed 1 --data-dir $(ASAN_BUILD)/autoplay-data | grep "landings on a new block"

fuzz: setup
	@if command -v clang++ >/dev/null; then \
	  cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTESSARO_FUZZ=ON -DTESSARO_WERROR=ON -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null && \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers && \
	  $(SANITIZER_ENV) fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS); \
	else echo "fuzz: no clang++, so no fuzz targets (scripts/setup.sh installs clang)"; fi

# Kill trials of the preference store: SIGKILL after a random count of writes, then the store
# must be whole; then scripted sessions killed after every write to the journal, N = 1 ... all,
# where each commit must be a whole change. CI's `make test` runs one session.
KILL_TRIALS ?= 50
KILL_SESSIONS ?= 3
soak: build
	tests/soak/kill_test.sh -n $(KILL_TRIALS) -a $(KILL_SESSIONS) -j 2

# The score service's tests again on PostgreSQL, in a throwaway cluster on loopback.
postgres: build
	tests/server/postgres_suite.sh $(BUILD)

# Last, the browser build with its cached libraries (a cold cache builds them once, minutes),
# its smoke test and the tab-close trial.
test: KILL_SESSIONS = 1
test: check soak postgres sanitize fuzz web-smoke web-replay

bench: build
	./$(BUILD)/tessaro_bench

# A Debian package of the release build: $(BUILD)-release/tessaro_*.deb
package: setup
	@cmake -S . -B $(BUILD)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF \
	  -DTESSARO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-release -j $(JOBS)
	cd $(BUILD)-release && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-release $(ASAN_BUILD) $(FUZZ_BUILD)

# The browser build (see README, "Play in the browser"): the libraries are built once into a
# cache outside the tree by scripts/web-setup.sh; `make test` never builds them.
web:
	@bash scripts/web-build.sh

# HOST=0.0.0.0 listens on every address (a phone on the same network), PORT another port.
HOST ?= 127.0.0.1
PORT ?= 8080
serve-web: web
	@python3 scripts/serve-web.py --dir build-web --host $(HOST) --port $(PORT)

# The browser build's smoke test alone; it needs playwright-core from npm (web/package-lock.json).
web-smoke: web
	@bash scripts/web-smoke.sh

# A run played in the browser build now, posted by the page to tessaro-server and replayed
# there natively: the two builds still agree (make check replays one such run kept in
# tests/server/fixtures/web_run). Skipped without playwright-core (make web-smoke installs it).
web-replay: build web
	@out=$$(mktemp -d) && trap 'rm -rf "$$out"' EXIT && \
	  { node tests/server/record_web_run.mjs $(BUILD) build-web "$$out" || [ $$? -eq 77 ]; }

# The page and the world board together, same origin: tessaro-server serves the browser build,
# compressed, and the score API on http://$(WORLD_HOST):$(WORLD_PORT)/ (scores in
# $(BUILD)/world-scores.db). WORLD_HOST=0.0.0.0 for a phone on the same network.
WORLD_HOST ?= 127.0.0.1
WORLD_PORT ?= 8088
serve-world: build web
	@bash scripts/serve-world.sh $(BUILD) build-web $(WORLD_HOST) $(WORLD_PORT)
