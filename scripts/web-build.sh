#!/usr/bin/env bash
# `make web`: the game for the browser in build-web/ (index.html, tessaro.js, tessaro.wasm,
# tessaro.data). The libraries come from scripts/web-setup.sh's cache; the fonts are the
# desktop's Debian fonts, cut down: the CJK one to the characters the game's texts use, the
# Latin ones to those and a few whole blocks.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${BUILD_WEB:-build-web}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
JOBS=${JOBS:-$(nproc)}
PREFIX=$(bash scripts/web-setup.sh | tail -n 1)
export NODE_PATH=/usr/share/nodejs

mkdir -p "$OUT/fonts"
# Every character outside ASCII that a text of the game may show: the data files' and the
# game code's (ASCII stays in, so a fallback never misses a digit).
python3 - "$OUT/chars.txt.new" data/*.json $(find game -name '*.cpp' -o -name '*.h') <<'PY'
import sys
chars = {chr(c) for c in range(0x20, 0x7f)}
for name in sys.argv[2:]:
    with open(name, encoding="utf-8") as f:
        chars.update(c for c in f.read() if ord(c) > 0x7f)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)))
PY
# The Latin fonts keep whole blocks besides (Latin with its extensions, punctuation, currency,
# letterlike symbols, arrows, shapes): a number or a sign made at run time is never a box.
LATIN_BLOCKS=20-24F,2000-206F,20A0-20CF,2100-215F,2190-21FF,2212,25A0-25FF
if ! cmp -s "$OUT/chars.txt.new" "$OUT/chars.txt" || [[ ! -f "$OUT/fonts/wqy-microhei.ttf" ]] ||
  [[ ! -f "$OUT/fonts/DejaVuSans-Bold.ttf" ]]; then
  mv "$OUT/chars.txt.new" "$OUT/chars.txt"
  hb-subset --font-file=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc --face-index=0 \
    --text-file="$OUT/chars.txt" --output-file="$OUT/fonts/wqy-microhei.ttf"
  for font in DejaVuSans DejaVuSans-Bold; do
    hb-subset --font-file="/usr/share/fonts/truetype/dejavu/$font.ttf" --text-file="$OUT/chars.txt" \
      --unicodes="$LATIN_BLOCKS" --output-file="$OUT/fonts/$font.ttf"
  done
else
  rm -f "$OUT/chars.txt.new"
fi

if [[ ! -f "$OUT/build.ninja" ]]; then
  emcmake cmake -S web -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESSARO_WEB_PREFIX="$PREFIX" -DTESSARO_WEB_FONTS="$OUT/fonts" >/dev/null
fi
cmake --build "$OUT" -j "$JOBS"
node "$OUT/compat_check.js"
for f in tessaro.wasm tessaro.js tessaro.data; do
  printf '%-14s %8d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$OUT/$f")" "$(gzip -9c "$OUT/$f" | wc -c)"
done
