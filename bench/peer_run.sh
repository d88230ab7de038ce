#!/usr/bin/env bash
# The game's frame beside the general-engine peer's (a Godot 3 scene of the same hop-onto-the-
# next-block loop, kept in ../shared/peers/godot-hop; PEER=DIR names another copy), both in a
# 540 x 960 window under one Xvfb, on the same software renderer, run in turn (peer, game,
# peer, game ...) so that the machine's drift falls on both alike. Prints each pair and the
# medians of the ratios game / peer:
#   CPU per frame   the whole process, all threads. The game: its frame bench's mean over the
#                   measured frames. The peer: (CPU of a 600-frame run - CPU of a 1-frame run)
#                   / 599, which leaves its start-up out the same way.
#   wall per frame  the game: median with the GPU work finished; the peer: its work_ms median
#                   (from the start of its frame to the frame drawn and swapped).
#   peak memory     the largest resident size of the process (/usr/bin/time -v).
# Needs godot3 (scripts/setup.sh --bench). Targets: CPU <= 0.10x, wall <= 0.15x, memory <= 0.20x.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro_frame_bench}
PEER=${PEER:-../shared/peers/godot-hop}
PAIRS=${PAIRS:-3}
FRAMES=${FRAMES:-600}
if ! command -v godot3 >/dev/null; then
  echo "peer_run: godot3 is missing; scripts/setup.sh --bench installs it" >&2
  exit 2
fi
if [[ ! -f "$PEER/project.godot" ]]; then
  echo "peer_run: no peer scene in $PEER (PEER=DIR names it)" >&2
  exit 2
fi
PEER=$(cd "$PEER" && pwd)
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The peer writes its logs under $HOME; Mesa keeps its shader cache where it is told.
export HOME_PEER="$WORK/home"
mkdir -p "$HOME_PEER/mesa"

cpu_s() { awk -F': ' '/User time|System time/ {s += $2} END {printf "%.3f", s}' "$1"; }
rss_mib() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }
peer() {  # frames, output prefix
  HOME=$HOME_PEER MESA_SHADER_CACHE_DIR=$HOME_PEER/mesa /usr/bin/time -v -o "$2.time" \
    godot3 --video-driver GLES3 --audio-driver Dummy --path "$PEER" -- --frames "$1" \
    >"$2.out" 2>/dev/null
}
game() {  # output prefix
  /usr/bin/time -v -o "$1.time" "$BIN" --size 540x960 --frames "$FRAMES" --seed 1 >"$1.out"
}
value() { grep -o "$1=[0-9.]*" "$2" | head -1 | cut -d= -f2; }

peer "$FRAMES" "$WORK/warm-peer"  # fills the peer's shader cache; not counted
game "$WORK/warm-game"
printf '%-5s %-28s %-28s %-26s\n' pair "CPU/frame ms game peer x" "wall/frame ms game peer x" \
  "peak MiB game peer x"
for i in $(seq 1 "$PAIRS"); do
  peer 1 "$WORK/p1-$i"
  peer "$FRAMES" "$WORK/p-$i"
  game "$WORK/g-$i"
  pc=$(awk -v a="$(cpu_s "$WORK/p-$i.time")" -v b="$(cpu_s "$WORK/p1-$i.time")" -v n="$FRAMES" \
    'BEGIN {printf "%.2f", (a - b) / (n - 1) * 1000}')
  pw=$(value work_ms_median "$WORK/p-$i.out")
  pm=$(rss_mib "$WORK/p-$i.time")
  gc=$(sed -n 's/.*process CPU per frame.*mean \([0-9.]*\) ms/\1/p' "$WORK/g-$i.out")
  gw=$(sed -n 's/.*wall per frame.*median \([0-9.]*\) ms,.*/\1/p' "$WORK/g-$i.out")
  gm=$(rss_mib "$WORK/g-$i.time")
  echo "$i $gc $pc $gw $pw $gm $pm" >>"$WORK/pairs"
  awk '{printf "%-5s %6.1f %7.1f %6.3fx       %6.2f %6.2f %6.3fx       %6.1f %6.1f %6.3fx\n",
        $1, $2, $3, $2 / $3, $4, $5, $4 / $5, $6, $7, $6 / $7}' <(tail -1 "$WORK/pairs")
done
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
echo "medians of the pairs' ratios (game / peer):"
echo "  CPU per frame  $(awk '{printf "%.3f\n", $2 / $3}' "$WORK/pairs" | median)x   (target 0.10x)"
echo "  wall per frame $(awk '{printf "%.3f\n", $4 / $5}' "$WORK/pairs" | median)x   (target 0.15x)"
echo "  peak memory    $(awk '{printf "%.3f\n", $6 / $7}' "$WORK/pairs" | median)x   (target 0.20x)"
echo "the game's last run:"
sed 's/^/  /' "$WORK/g-$PAIRS.out"
echo "the machine: $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
