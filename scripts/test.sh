#!/usr/bin/env bash
# Installs what is missing, builds the kit with warnings as errors and runs every test; then the
# same tests in an AddressSanitizer + UndefinedBehaviorSanitizer build, and every fuzz target for
# a bounded time on its seed corpus. Set OSTRAKINE_QUICK=1 to run the first stage only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=${OSTRAKINE_JOBS:-$(nproc)}
fuzz_seconds=${OSTRAKINE_FUZZ_SECONDS:-60}
status=0

echo "== Build (warnings as errors) and tests"
"$top/scripts/build.sh" "$top/build-ci" -DOSTRAKINE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$top/build-ci" && ctest --output-on-failure -j "$jobs") || status=1

if [ "${OSTRAKINE_QUICK:-0}" != 1 ]; then
    echo "== Build with AddressSanitizer + UndefinedBehaviorSanitizer and tests"
    "$top/scripts/build.sh" "$top/build-asan" -DOSTRAKINE_WERROR=ON -DOSTRAKINE_SANITIZE=ON \
        -DCMAKE_BUILD_TYPE=Debug -DOSTRAKINE_BUILD_BENCHMARKS=OFF
    (cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$jobs") || status=1

    echo "== Fuzz targets (${fuzz_seconds}s each)"
    cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DOSTRAKINE_FUZZ=ON -DOSTRAKINE_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$top/build-fuzz" -j "$jobs" --target fuzzers
    if [ -s "$top/build-fuzz/fuzzers.txt" ]; then
        while read -r fuzzer corpus; do
            work=$(mktemp -d)
            echo "-- $(basename "$fuzzer")"
            if ! "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" "$corpus" \
                > "$work.log" 2>&1; then
                tail -n 60 "$work.log"
                status=1
                echo "FAILED: $(basename "$fuzzer")"
            else
                tail -n 1 "$work.log"
            fi
            rm -rf "$work" "$work.log"
        done < "$top/build-fuzz/fuzzers.txt"
    fi
fi

if [ $status -eq 0 ]; then
    echo "All stages passed."
else
    echo "Some stage failed."
fi
exit $status
