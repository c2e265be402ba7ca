#!/usr/bin/env bash
# `fid -j 1 -r TREE` pinned to each processor in turn, best of ROUNDS runs
# on each, and the mean, least and most of those: the time one thread takes
# on the machine's average processor, beside the one it takes on its
# fastest. Where processors are not equally fast (a virtual machine's often
# are not), `-j 1` at its best meets the fastest while `-j N` on all of them
# goes at their average, so the speed-up bench/scaling.sh reports against
# the best `-j 1` understates what the threads give; against the mean here
# it does not.
#   bench/single-by-cpu.sh [FID] [TREE] [ROUNDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$root/build/fid} tree=${2:-/usr/share} rounds=${3:-2}
command -v taskset > /dev/null || { echo "taskset (util-linux) is needed" >&2; exit 2; }
"$fid" -q -r "$tree" > /dev/null 2>&1 || true   # the tree into the page cache
for cpu in $(taskset -c -p $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done); do
    best=
    for _ in $(seq "$rounds"); do
        start=$(date +%s.%N)
        taskset -c "$cpu" "$fid" -q -j 1 -r "$tree" > /dev/null 2>&1 || true
        t=$(echo "$(date +%s.%N) - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    printf 'cpu %3d %9.3f s\n' "$cpu" "$best"
done | tee /dev/stderr | awk '{ s += $3; if (n == 0 || $3 < lo) lo = $3; if ($3 > hi) hi = $3; n++ }
    END { printf "%d processors: mean %.3f s, least %.3f, most %.3f\n", n, s / n, lo, hi }'
