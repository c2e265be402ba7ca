#!/usr/bin/env bash
# Wall time of `fid -r` over one tree at several thread counts, best of
# ROUNDS runs each, and the speed-up over -j 1.
#   bench/scaling.sh [FID] [TREE] [ROUNDS] [JOBS...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$root/build/fid} tree=${2:-/usr/share} rounds=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8 $(nproc))
"$fid" -q -r "$tree" > /dev/null 2>&1 || true   # the tree into the page cache
files=$("$fid" -q -r "$tree" 2>/dev/null | wc -l)
printf 'tree %s: %d files\n%4s %9s %9s %8s %9s\n' "$tree" "$files" jobs seconds files/s speedup "per job"
base=
for j in "${jobs[@]}"; do
    best=
    for _ in $(seq "$rounds"); do
        start=$(date +%s.%N)
        "$fid" -q -j "$j" -r "$tree" > /dev/null 2>&1 || true
        t=$(echo "$(date +%s.%N) - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    [ -n "$base" ] || base=$best
    speed=$(echo "$base / $best" | bc -l)
    printf '%4d %9.3f %9.0f %8.2f %9.2f\n' "$j" "$best" "$(echo "$files / $best" | bc -l)" "$speed" "$(echo "$speed / $j" | bc -l)"
done
