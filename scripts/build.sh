#!/usr/bin/env bash
# Configures and builds the kit into build/ (executables in build/bin/).
# Usage: scripts/build.sh [build-folder] [extra cmake arguments...]
# OSTRAKINE_TARGETS names the targets to build (all when unset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build"}
shift || true
jobs=${OSTRAKINE_JOBS:-$(nproc)}
# A compiler cache in the user's cache folder keeps compiled objects from one run (and one clone)
# to the next; paths below the source folder are hashed relative to it, so clones share entries.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
    # The shared precompiled Qt header is cacheable only with these.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${OSTRAKINE_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
