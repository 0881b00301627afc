#!/usr/bin/env bash
# Builds the converters and their benchmark, then prints the figures and ratios.
# Usage: benchmarks/converters/converters_bench.sh [build-folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ -x "$(dirname "$0")/converters_bench" ]; then
    exec "$(dirname "$0")/converters_bench"
fi
dir=${1:-"$top/build"}
OSTRAKINE_JOBS=${OSTRAKINE_JOBS:-3} "$top/scripts/build.sh" "$dir" >/dev/null
exec "$dir/bin/bench/converters_bench"
