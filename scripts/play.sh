#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on this display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" "-DCMAKE_BUILD_TYPE=Release" morvane >/dev/null
exec "$root/build/release/morvane"
