#!/usr/bin/env bash
# What a frame of play really costs: 600 frames of the bot playing, each finished by the GPU
# before the clock stops (glFinish), at 540 x 960 and 1280 x 720, off screen and in a window
# under Xvfb (started here when there is no display). Prints for each: the time to the first
# frame, wall time per frame with the GPU work done, frames a second unpaced, the process's CPU
# per frame over all threads (the software renderer's workers included), the main thread's
# time in the renderer (what the old figure was: the hand-over to the driver, not the frame),
# draw calls, heap allocations per frame and peak resident memory; writes the last frame of
# each as a PNG under out/.
# Targets at 540 x 960 in a window: wall under 5 ms median, CPU under 50 ms a frame, peak
# memory under 110 MiB, first frame under 300 ms (200 ms off screen), no heap allocation in
# steady play. Set WHERE=offscreen or WHERE=window for one kind, SIZES="540x960" for one size,
# PASSES=1 for what each pass of the frame costs (the GPU is then waited for after each).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro_frame_bench}
FRAMES=${FRAMES:-600}
WHERE=${WHERE:-"offscreen window"}
SIZES=${SIZES:-"540x960 1280x720"}
mkdir -p out
for where in $WHERE; do
  for size in $SIZES; do
    png="out/render_run_${where}_${size}.png"
    if [[ $where == offscreen ]]; then
      "$BIN" --offscreen --size "$size" --frames "$FRAMES" --seed "${SEED:-1}" --png "$png" ${PASSES:+--passes}
    elif [[ -n "${DISPLAY:-}" ]]; then
      "$BIN" --size "$size" --frames "$FRAMES" --seed "${SEED:-1}" --png "$png" ${PASSES:+--passes}
    else
      xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$BIN" --size "$size" --frames "$FRAMES" --seed "${SEED:-1}" --png "$png" ${PASSES:+--passes}
    fi
    echo
  done
done
