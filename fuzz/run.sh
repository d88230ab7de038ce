#!/usr/bin/env bash
# Replays every fuzz target's seed corpus, then fuzzes each for SECONDS (default 60).
# Usage: fuzz/run.sh BUILD_DIR [SECONDS]. New inputs go to BUILD_DIR/fuzz/found/<name>/, a
# crashing input to BUILD_DIR/fuzz/crash-<name>-*; the repository's corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
status=0
for target in "$build"/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=${target##*/fuzz_}
  corpus=fuzz/corpus/$name
  found=$build/fuzz/found/$name
  mkdir -p "$found"
  echo "fuzz: $name: replaying $(ls "$corpus" | wc -l) seeds, then fuzzing ${seconds}s"
  if ! "$target" -runs=0 -artifact_prefix="$build/fuzz/crash-$name-" "$corpus" 2>"$found.replay.log"; then
    tail -40 "$found.replay.log"; status=1; continue
  fi
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/crash-$name-" "$found" "$corpus" 2>"$found.log"; then
    tail -60 "$found.log"; status=1; continue
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$found.log" | tr '\n' ' '; echo
done
exit $status
