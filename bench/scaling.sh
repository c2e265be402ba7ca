#!/usr/bin/env bash
# Wall time of `fid -r` over one tree at several thread counts, best of
# ROUNDS runs each, and the speed-up over -j 1; beside it the floor of the
# same files on as many threads (bench/scaling_floor.cpp: open, read 4096
# bytes, close, nothing else), run in turn with fid at each count, so that
# what fid falls short of is told from what the machine does.
#   bench/scaling.sh [FID] [TREE] [ROUNDS] [JOBS...]
# The floor is fi_scaling_floor in FID's build folder (bench/); left out
# where that was not built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$root/build/fid} tree=${2:-/usr/share} rounds=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8 $(nproc))
floor=$(dirname "$fid")/bench/fi_scaling_floor
[ -x "$floor" ] || floor=
list=$(mktemp)
trap 'rm -f "$list"' EXIT
"$fid" -q -r "$tree" > /dev/null 2>&1 || true   # the tree into the page cache
files=$("$fid" -q -r "$tree" 2>/dev/null | wc -l)
[ -z "$floor" ] || find "$tree" -type f > "$list" 2>/dev/null || true
printf 'tree %s: %d files\n%4s %9s %9s %8s %9s' "$tree" "$files" jobs seconds files/s speedup "per job"
[ -z "$floor" ] || printf '   %11s %8s %9s' "floor (s)" speedup "per job"
printf '\n'
base= floorBase=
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
    printf '%4d %9.3f %9.0f %8.2f %9.2f' "$j" "$best" "$(echo "$files / $best" | bc -l)" "$speed" "$(echo "$speed / $j" | bc -l)"
    if [ -n "$floor" ]; then
        f=$("$floor" "$list" "$rounds" "$j" | awk 'END { print $2 }')
        [ -n "$floorBase" ] || floorBase=$f
        fs=$(echo "$floorBase / $f" | bc -l)
        printf '   %11.3f %8.2f %9.2f' "$f" "$fs" "$(echo "$fs / $j" | bc -l)"
    fi
    printf '\n'
done
