#!/usr/bin/env bash
# Ten minutes of play (36,000 frames of the bot, the frames of ten minutes at 60 Hz, run back to
# back) in a window at 540 x 960 under Xvfb when there is no display: counts the frames whose
# work, GPU finished, took longer than a 60 Hz refresh (each one a visible stutter). Target:
# none. A shared or loaded machine makes stutters of its own: run it on a quiet one.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro_frame_bench}
FRAMES=${FRAMES:-36000}
args=(--size "${SIZE:-540x960}" --frames "$FRAMES" --seed "${SEED:-1}")
if [[ -n "${DISPLAY:-}" ]]; then
  "$BIN" "${args[@]}"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$BIN" "${args[@]}"
fi
