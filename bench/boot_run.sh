#!/usr/bin/env bash
# From the launch to the first frame of the start screen, the boot scene in front: off screen
# and in a window (under Xvfb when there is no display), three launches on one data folder:
#   first launch  the driver's shader cache is new and the data folder keeps no programs yet;
#   cold driver   a new driver cache again, with the programs the first launch kept in the data
#                 folder (a driver updated or its cache cleared);
#   warm          the same driver cache and programs again (every later launch).
# The bot first plays the tutorial headless on each data folder, so the launch measured goes
# boot -> "Game" as every launch after the first. RUNS=N repeats each and prints the median.
# Targets on this machine's software renderer: warm 200 ms off screen and 250 ms in a window,
# cold driver 400 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A data folder whose tutorial has been played (once: the later launches find it so).
prepare() {
  [ -d "$WORK/data-$1" ] && return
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

RUNS=${RUNS:-1}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
for kind in offscreen windowed; do
  first=() cold=() warm=()
  for run in $(seq 1 "$RUNS"); do
    export MESA_SHADER_CACHE_DIR="$WORK/shaders-$kind-$run-a"
    first+=("$($kind "$kind-$run" | tr -dc 0-9)")
    export MESA_SHADER_CACHE_DIR="$WORK/shaders-$kind-$run-b"
    cold+=("$($kind "$kind-$run" | tr -dc 0-9)")
    warm+=("$($kind "$kind-$run" | tr -dc 0-9)")
  done
  echo "$kind, first launch:      $(printf '%s\n' "${first[@]}" | median) ms (${first[*]})"
  echo "$kind, cold driver cache: $(printf '%s\n' "${cold[@]}" | median) ms (${cold[*]})"
  echo "$kind, warm:              $(printf '%s\n' "${warm[@]}" | median) ms (${warm[*]})"
done
