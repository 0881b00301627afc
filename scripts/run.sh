#!/usr/bin/env bash
# Installs what is missing, builds the kit and starts its main program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DOSTRAKINE_BUILD_TESTS=OFF -DOSTRAKINE_BUILD_BENCHMARKS=OFF
bin="$top/build/bin"
# The machine and the user are set up for the kit that was just built (its stand-in SDK): only
# what is missing is added, and what was added is said once. The machine's part needs root.
if [ "$(id -u)" -ne 0 ] && ! "$bin/ostrasetup" --check && command -v sudo >/dev/null 2>&1; then
    sudo_env=()
    if [ -n "${OSTRAKINE_HKLM:-}" ]; then
        sudo_env=(env "OSTRAKINE_HKLM=$OSTRAKINE_HKLM")
    fi
    sudo "${sudo_env[@]}" "$bin/ostrasetup" --machine || true
fi
"$bin/ostrasetup" || true
# "scripts/run.sh toolkit" (or any other program of the kit) starts that program.
if [ $# -gt 0 ] && [ -x "$bin/$1" ] && [ "${1#*/}" = "$1" ]; then
    program=$1
    shift
    exec "$bin/$program" "$@"
fi
# The main program is the development environment; while it is not part of the build, the toolkit.
if [ -x "$bin/osw" ]; then
    exec "$bin/osw" "$@"
fi
exec "$bin/toolkit" "$@"
