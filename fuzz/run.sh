#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs each
# for the given time, seeded from the test fixtures.
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
# Findings land in fuzz/findings/<target>/; keep each as a regression test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(identify_fuzz compound_fuzz zip_directory_fuzz)
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFI_BUILD_FUZZ=ON -DFI_BUILD_TESTS=OFF -DFI_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    findings="$here/findings/$target"
    mkdir -p "$work" "$findings"
    seeds=()
    for dir in "$root/tests/corpus" "$here/seeds/$target"; do
        [ -d "$dir" ] && seeds+=("$dir")
    done
    echo "== $target for ${seconds}s"
    # Individual fixtures larger than the cap are still read, truncated.
    "$build/fuzz/$target" "$work" "${seeds[@]}" -max_total_time="$seconds" -max_len=65536 \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 \
        -fork="$jobs" -ignore_crashes=1 2>&1 | tail -n 20
done
