#!/usr/bin/env bash
# `make web-smoke`: the browser build's smoke test and tab-close trial in headless Chromium.
# Only these need playwright-core, installed here from npm at the version web/package-lock.json
# pins (it drives Debian's Chromium and downloads no browser); the game builds without it.
set -euo pipefail
cd "$(dirname "$0")/../web"
pinned=$(node -p 'require("./package-lock.json").packages["node_modules/playwright-core"].version')
installed=$(node -p 'require("./node_modules/playwright-core/package.json").version' 2>/dev/null || true)
if [[ "$pinned" != "$installed" ]]; then
  echo "web-smoke: installing playwright-core $pinned (web/package-lock.json)" >&2
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts >/dev/null
fi
# 77: skipped, having said why (no Chromium that starts, say).
run() { node smoke.mjs "${BUILD_WEB:-../build-web}" "$@" || [[ $? -eq 77 ]]; }
start=$SECONDS
run "$@"
run --tab-close "${TAB_CLOSE_TRIALS:-20}"
echo "web-smoke: took $((SECONDS - start)) s" >&2
