#!/usr/bin/env bash
# What holds the heap in the middle of a windowed run of the frame bench (FRAMES, 600): every
# live block is kept with its call stack by a preloaded tracker (bench/heap/live_heap.c, built
# here with cc), which writes them out LIVE_HEAP_SECONDS (6) after the start; late in ten
# minutes of play: FRAMES=36000 LIVE_HEAP_SECONDS=480. Prints the resident bytes of the live
# blocks by the library that made them, then by the game's function that asked for them (the
# innermost frame of the game's own code; the driver's allocations under a GL call are named
# by that call). TOP=N rows (25). Needs cc and addr2line (binutils).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/tessaro_frame_bench}
TOP=${TOP:-25}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cc -O2 -shared -fPIC -o "$WORK/live_heap.so" bench/heap/live_heap.c -ldl -lpthread
run=(env LD_PRELOAD="$WORK/live_heap.so" LIVE_HEAP_FILE="$WORK/heap.txt"
  LIVE_HEAP_SECONDS="${LIVE_HEAP_SECONDS:-6}" "$BIN" --size 540x960 --frames "${FRAMES:-600}" --seed 1)
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"); fi
"${run[@]}" >/dev/null
[[ -s "$WORK/heap.txt" ]] || { echo "heap_run: the run ended before the heap was written" >&2; exit 1; }

# The game's frames, named once.
bin=$(basename "$BIN")
grep -o "[^ ]*$bin+[0-9a-f]*" "$WORK/heap.txt" | sed 's/.*+//' | sort -u > "$WORK/offsets"
sed 's/^/0x/' "$WORK/offsets" | addr2line -f -C -e "$BIN" | paste - - | cut -f1 |
  paste "$WORK/offsets" - > "$WORK/names"

awk -v bin="$bin" -v top="$TOP" -F'\t' '
  FNR == NR { name[$1] = $2; next }
  {
    n = split($0, f, " ")
    resident = f[4]; made = ""; asked = ""
    for (i = 5; i <= n; ++i) {
      split(f[i], part, "+"); m = part[1]; sub(/.*\//, "", m)
      if (made == "" && m !~ /^(libc\.so|libstdc\+\+|ld-linux|live_heap)/) made = m
      if (m == bin && asked == "") {
        fn = name[part[2]]
        if (fn !~ /^operator new/ && fn !~ /^std::/ && fn !~ /^__gnu_cxx::/) asked = fn
      }
    }
    if (made == "") made = "libc"
    sub(/\(.*/, "", asked)
    byLib[made] += resident; total += resident
    key = (made == bin ? "" : "[" made "] ") (asked == "" ? "(no frame of the game)" : asked)
    bySite[key] += resident
  }
  END {
    printf "live blocks resident: %.2f MiB\nby the library that made them:\n", total / 1048576
    for (k in byLib) printf "%9.2f MiB  %s\n", byLib[k] / 1048576, k | "sort -rn | head -12"
    close("sort -rn | head -12")
    printf "by the game function that asked for them:\n"
    for (k in bySite) printf "%9.2f MiB  %s\n", bySite[k] / 1048576, k | ("sort -rn | head -" top)
  }' "$WORK/names" FS=' ' "$WORK/heap.txt"
