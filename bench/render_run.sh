#!/usr/bin/env bash
# Ten seconds of the bot playing, drawn off screen at 540 x 960 (600 frames at 60 per second):
# prints the time to the first frame, the renderer's own CPU time per frame (median), the
# draw calls per frame (median and maximum) and the peak resident memory, and writes the
# last frame as a PNG.
# Targets: first frame under 300 ms, renderer median under 1.5 ms, under 60 draw calls.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro}
OUT=${OUT:-out/render_run.png}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
mkdir -p "$(dirname "$OUT")"
"$BIN" --screenshot "$OUT" --frames 600 --autoplay --seed "${SEED:-1}" --data-dir "$DATA" 2>/dev/null
