#!/usr/bin/env bash
# Checks that every C++ source of the kit is laid out as .clang-format says; with --fix, lays them
# out. Prints the files that differ and fails when there are any.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=${OSTRAKINE_JOBS:-$(nproc)}
if [ "${1:-}" = --fix ]; then
    git ls-files -z -- '*.cpp' '*.h' ':!:*/data/*' | xargs -0 -r -P "$jobs" -n 40 clang-format -i
    exit 0
fi
# clang-format names each file that differs in its messages ("file:line:col: error: ...").
bad=$(git ls-files -z -- '*.cpp' '*.h' ':!:*/data/*' \
    | { xargs -0 -r -P "$jobs" -n 40 clang-format --dry-run --Werror 2>&1 >/dev/null || true; } \
    | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (error|warning):.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "Not laid out as .clang-format says (scripts/checkformat.sh --fix lays them out):"
    sed 's/^/  /' <<<"$bad"
    exit 1
fi
echo "Every source is laid out as .clang-format says."
