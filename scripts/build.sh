#!/usr/bin/env bash
# Builds one configuration: scripts/build.sh DIR "CMAKE OPTIONS" [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
options=$2
shift 2
# shellcheck disable=SC2086
cmake -S "$root" -B "$dir" $options >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
