#!/usr/bin/env bash
# Configures and builds the kit into build/ (executables in build/bin/).
# Usage: scripts/build.sh [build-folder] [extra cmake arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build"}
shift || true
jobs=${OSTRAKINE_JOBS:-$(nproc)}
cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
