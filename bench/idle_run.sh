#!/usr/bin/env bash
# What a still screen costs: the game in a window under Xvfb, left alone on the start screen of
# a returning player (the character standing on its block behind it), and its process CPU over
# ten seconds as a share of one core. Target: under 5 %. A first launch would open the tutorial,
# whose finger hint moves all the time: the bot plays a little first, skipping it.
# Needs Xvfb (scripts/setup.sh installs it). BIN, SECONDS_IDLE and GAME_ARGS (more options
# for the game) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro}
SECONDS_IDLE=${SECONDS_IDLE:-10}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"; if [[ -n "${PID:-}" ]]; then kill "$PID" 2>/dev/null || true; fi' EXIT
measure() {
  "$BIN" --headless --autoplay --autoplay-skip-tutorial --frames 300 --data-dir "$DATA" --seed 1 \
    >/dev/null 2>&1
  "$BIN" --data-dir "$DATA" --seed 1 ${GAME_ARGS:-} 2>/dev/null &
  PID=$!
  sleep 4  # start-up and the screen's entrance
  ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }
  local before after
  before=$(ticks)
  sleep "$SECONDS_IDLE"
  after=$(ticks)
  kill "$PID"
  wait "$PID" 2>/dev/null || true
  PID=
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_IDLE" \
    'BEGIN { printf "still screen (the start screen of a returning player): %.1f %% of one core\n", 100 * t / hz / s }'
}
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
measure
