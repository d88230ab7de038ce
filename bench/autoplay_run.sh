#!/usr/bin/env bash
# Ten minutes of headless play by the bot (36,000 frames at 60 per second): prints the bot's
# figures and the game's own work per frame (median, 99th percentile, maximum).
# Targets: median under 50 us, 99th percentile under 500 us.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
"$BIN" --headless --autoplay --frames 36000 --seed "${SEED:-1}" --data-dir "$DATA" 2>/dev/null
