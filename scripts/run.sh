#!/usr/bin/env bash
# Installs what is missing, builds the kit and starts its main program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DOSTRAKINE_BUILD_TESTS=OFF -DOSTRAKINE_BUILD_BENCHMARKS=OFF
bin="$top/build/bin"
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
