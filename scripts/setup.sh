#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Tessaro needs.
# Idempotent: when everything is present it only checks, and finishes in well under two seconds.
# `scripts/setup.sh --bench` also installs what comparing the frame with the general-engine peer
# needs (bench/peer_run.sh): Debian's Godot 3, which runs the peer's scene, and GNU time.
# `scripts/setup.sh --playtest` also installs what playing the game by script in a real window
# under Xvfb needs: xdotool for the mouse and keys, ImageMagick's `import` for screenshots.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libcli11-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev locales-all xvfb xauth
  sqlite3
  # the score service: HTTP server and its PostgreSQL backend (a throwaway cluster in the tests)
  libcpp-httplib-dev libpq-dev libssl-dev postgresql-15
  # the score service client on the desktop (the browser build posts with fetch)
  libcurl4-openssl-dev
  # libFuzzer and clang's sanitizer runtimes for the fuzz targets
  clang libclang-rt-14-dev
  # cpack -G DEB: dpkg-shlibdeps works out the package's library dependencies
  dpkg-dev file
)

if [[ "${1:-}" == "--bench" ]]; then
  PACKAGES+=(godot3 time)
fi
if [[ "${1:-}" == "--playtest" ]]; then
  PACKAGES+=(xdotool imagemagick)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
