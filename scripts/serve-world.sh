#!/usr/bin/env bash
# `make serve-world`: the browser build and the world board from one origin. tessaro-server
# serves the page's files and the score API side by side, so the page posts its runs to the
# address it was loaded from. Usage: serve-world.sh BUILD WEB_BUILD HOST PORT
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
WEB=${2:-build-web}
HOST=${3:-127.0.0.1}
PORT=${4:-8088}
SERVER="$BUILD/tessaro-server"
[[ -x "$SERVER" ]] || { echo "serve-world: no $SERVER (make build makes it)" >&2; exit 1; }
[[ -f "$WEB/index.html" ]] || { echo "serve-world: no browser build in $WEB (make web)" >&2; exit 1; }

# Only the page's own files are served, not the build folder around them; copies keep their
# times, so a compressed copy is known to be as new as its file.
SITE="$WEB/world-site"
mkdir -p "$SITE"
for f in index.html tessaro.js tessaro.wasm tessaro.data; do
  [[ -f "$WEB/$f" ]] || continue
  if [[ ! -f "$SITE/$f" || "$WEB/$f" -nt "$SITE/$f" ]]; then cp -p "$WEB/$f" "$SITE/$f"; fi
done
# The binaries are most of the page's bytes: compressed once here, handed to every client that
# takes gzip. The text files the server compresses on the way.
for f in "$SITE/tessaro.wasm" "$SITE/tessaro.data"; do
  [[ -f "$f" ]] || continue
  if [[ ! -f "$f.gz" || "$f" -nt "$f.gz" ]]; then gzip -9 -n -k -f "$f"; fi
done

echo "Tessaro with the world board on http://$HOST:$PORT/ (Ctrl+C stops)"
exec "$SERVER" --host "$HOST" --port "$PORT" --web "$SITE" --data data \
  --database "$BUILD/world-scores.db"
