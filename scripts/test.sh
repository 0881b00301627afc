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
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
    local dir=$1
    shift
    local rc=0
    (cd "$dir" && "$@" ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log" || rc=1
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        local total bad
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
        bad=$(sed -E 's/.*, ([0-9]+) tests failed.*/\1/' <<<"$line")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
    fi
    return $rc
}

echo "== Layout of the sources (.clang-format)"
if ! "$top/scripts/checkformat.sh"; then
    status=1
    failed=$((failed + 1))
else
    passed=$((passed + 1))
fi

echo "== Build (warnings as errors) and tests"
"$top/scripts/build.sh" "$top/build-ci" -DOSTRAKINE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest "$top/build-ci" || status=1

if [ "${OSTRAKINE_QUICK:-0}" != 1 ]; then
    echo "== Build with AddressSanitizer + UndefinedBehaviorSanitizer and tests"
    "$top/scripts/build.sh" "$top/build-asan" -DOSTRAKINE_WERROR=ON -DOSTRAKINE_SANITIZE=ON \
        -DCMAKE_BUILD_TYPE=Debug -DOSTRAKINE_BUILD_BENCHMARKS=OFF
    run_ctest "$top/build-asan" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        || status=1

    echo "== Fuzz targets (${fuzz_seconds}s each, up to $jobs side by side)"
    OSTRAKINE_TARGETS=fuzzers "$top/scripts/build.sh" "$top/build-fuzz" -DOSTRAKINE_FUZZ=ON \
        -DOSTRAKINE_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Each target runs for its full time in a process of its own; its log is printed when it ends.
    fuzz_logs=$(mktemp -d)
    run_fuzzer() {
        local fuzzer=$1 corpus=$2 name
        name=$(basename "$fuzzer")
        local work="$fuzz_logs/$name.work"
        mkdir -p "$work"
        # A dictionary beside the seed corpus (name.dict for name_corpus) gives the target the
        # pieces of its input's syntax; an input that runs half a minute counts as a hang.
        local options=(-timeout=30)
        if [ -f "${corpus%_corpus}.dict" ]; then
            options+=(-dict="${corpus%_corpus}.dict")
        fi
        # The leak checker skips the caches the system font library keeps to the end, as in
        # the tests.
        if LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" "$fuzzer" \
            -max_total_time="$fuzz_seconds" -print_final_stats=0 "${options[@]}" "$work" "$corpus" \
            < /dev/null \
            > "$fuzz_logs/$name.log" 2>&1; then
            touch "$fuzz_logs/$name.ok"
        fi
        rm -rf "$work"
    }
    if [ -s "$top/build-fuzz/fuzzers.txt" ]; then
        running=0
        while read -r fuzzer corpus; do
            if [ "$running" -ge "$jobs" ]; then
                wait -n || true
                running=$((running - 1))
            fi
            run_fuzzer "$fuzzer" "$corpus" &
            running=$((running + 1))
        done < "$top/build-fuzz/fuzzers.txt"
        wait
        while read -r fuzzer corpus; do
            name=$(basename "$fuzzer")
            echo "-- $name"
            if [ -e "$fuzz_logs/$name.ok" ]; then
                tail -n 1 "$fuzz_logs/$name.log"
                passed=$((passed + 1))
            else
                tail -n 60 "$fuzz_logs/$name.log"
                status=1
                failed=$((failed + 1))
                echo "FAILED: $name"
            fi
        done < "$top/build-fuzz/fuzzers.txt"
    fi
    rm -rf "$fuzz_logs"
fi

echo
echo "$passed passed, $failed failed"
exit $status
