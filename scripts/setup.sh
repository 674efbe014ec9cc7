#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need.
# As root it installs what is missing; otherwise it prints the one line to run.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  freeglut3-dev libglew-dev libopenal-dev libx11-dev libpng-dev
  googletest libgtest-dev libbenchmark-dev console-data
  xvfb xdotool x11-apps x11-utils imagemagick python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
