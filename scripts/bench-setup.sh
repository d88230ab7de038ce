#!/usr/bin/env bash
# Installs what comparing the game's frame cost with the general-engine peer needs: Debian's
# Godot 3 runs the peer scene kept beside this repository (bench/peer_run.sh). Only the
# benchmarks need it; building, playing and testing do not.
# Idempotent: when everything is present it only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

PACKAGES=(godot3 xvfb xauth time)
missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "bench-setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
