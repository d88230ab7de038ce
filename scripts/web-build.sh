#!/usr/bin/env bash
# `make web`: the game for the browser in build-web/ (index.html, tessaro.js, tessaro.wasm,
# tessaro.data, the manifest, the icons and the service worker, each also precompressed as .gz
# and .br for scripts/serve-web.py). The libraries come from scripts/web-setup.sh's cache; the
# fonts are the desktop's Debian fonts, cut down to the characters the game's texts use (the
# Latin ones keep a small set besides).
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
# The Latin fonts keep a small set besides: Latin-1 (accented names), dashes, quotes and the
# ellipsis, the euro, arrows, the minus and the ticks, so that a text edited later or a sign
# made at run time is rarely a box. Whole blocks would triple the page's fonts.
LATIN_EXTRA=A0-FF,2010-2027,2030-203A,20AC,2190-2195,2212,2713,2717
echo "$LATIN_EXTRA" >"$OUT/latin-extra.txt.new"
if ! cmp -s "$OUT/chars.txt.new" "$OUT/chars.txt" || ! cmp -s "$OUT/latin-extra.txt.new" "$OUT/latin-extra.txt" ||
  [[ ! -f "$OUT/fonts/wqy-microhei.ttf" ]] || [[ ! -f "$OUT/fonts/DejaVuSans-Bold.ttf" ]]; then
  mv "$OUT/chars.txt.new" "$OUT/chars.txt"
  mv "$OUT/latin-extra.txt.new" "$OUT/latin-extra.txt"
  hb-subset --font-file=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc --face-index=0 \
    --text-file="$OUT/chars.txt" --output-file="$OUT/fonts/wqy-microhei.ttf"
  for font in DejaVuSans DejaVuSans-Bold; do
    hb-subset --font-file="/usr/share/fonts/truetype/dejavu/$font.ttf" --text-file="$OUT/chars.txt" \
      --unicodes="$LATIN_EXTRA" --output-file="$OUT/fonts/$font.ttf"
  done
else
  rm -f "$OUT/chars.txt.new" "$OUT/latin-extra.txt.new"
fi

if [[ ! -f "$OUT/build.ninja" ]]; then
  emcmake cmake -S web -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESSARO_WEB_PREFIX="$PREFIX" -DTESSARO_WEB_FONTS="$OUT/fonts" >/dev/null
fi
cmake --build "$OUT" -j "$JOBS"
node "$OUT/compat_check.js"

# Installable: the manifest and its icons, drawn from the desktop's icon.
cp web/manifest.webmanifest "$OUT/"
for size in 192 512; do
  if [[ ! "$OUT/icon-$size.png" -nt packaging/tessaro.svg ]]; then
    rsvg-convert -w "$size" -h "$size" packaging/tessaro.svg -o "$OUT/icon-$size.png"
  fi
done
# The service worker's version is the files' own: a new build replaces the offline copy.
FILES=(index.html tessaro.js tessaro.wasm tessaro.data manifest.webmanifest icon-192.png icon-512.png)
version=$(cd "$OUT" && cat "${FILES[@]}" | sha1sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/sw.js >"$OUT/sw.js.new"
if cmp -s "$OUT/sw.js.new" "$OUT/sw.js"; then rm "$OUT/sw.js.new"; else mv "$OUT/sw.js.new" "$OUT/sw.js"; fi

# Served as sent: each file also compressed once here, not at every request.
total_br=0 total_gz=0
for f in "${FILES[@]}" sw.js; do
  if [[ ! "$OUT/$f.br" -nt "$OUT/$f" || ! "$OUT/$f.gz" -nt "$OUT/$f" ]]; then
    gzip -9 -n -c "$OUT/$f" >"$OUT/$f.gz"
    # brotli gives its output the input's time, cut to the second: made now, it is dated now.
    brotli -q 11 -f -o "$OUT/$f.br" "$OUT/$f" && touch "$OUT/$f.br"
  fi
  br=$(stat -c %s "$OUT/$f.br") gz=$(stat -c %s "$OUT/$f.gz")
  total_br=$((total_br + br)) total_gz=$((total_gz + gz))
  printf '%-22s %8d bytes, %8d gzipped, %8d brotli\n' "$f" "$(stat -c %s "$OUT/$f")" "$gz" "$br"
done
printf 'the page: %d bytes with brotli, %d gzipped\n' "$total_br" "$total_gz"
