#!/usr/bin/env bash
# From the launch to the first frame of the start screen, the boot scene in front: off screen
# and in a window (under Xvfb when there is no display), each with a cold shader cache (a new
# one) and then warm (the same cache again). The bot first plays the tutorial headless on each
# data folder, so the launch measured goes boot -> "Game" as every launch after the first.
# Targets (warm, this machine's software renderer): 200 ms off screen, 300 ms in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A data folder whose tutorial has been played.
prepare() {
  "$BIN" --headless --autoplay --frames 1500 --seed 1 --data-dir "$WORK/data-$1" >/dev/null 2>&1
}

offscreen() {
  prepare "$1"
  "$BIN" --screenshot "$WORK/boot.png" --frames 5 --data-dir "$WORK/data-$1" 2>/dev/null |
    sed -n 's/^time to the start screen: //p'
}

windowed() {
  prepare "$1"
  local run=("$BIN" --frames 5 --data-dir "$WORK/data-$1")
  if [ -z "${DISPLAY:-}" ]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"); fi
  "${run[@]}" >/dev/null 2>&1
  sed -n 's/^time to the start screen: //p' "$WORK/data-$1/tessaro.log" | tail -1
}

for kind in offscreen windowed; do
  export MESA_SHADER_CACHE_DIR="$WORK/shaders-$kind"
  echo "$kind, cold shader cache: $($kind "$kind-cold")"
  echo "$kind, warm shader cache: $($kind "$kind-warm")"
done
