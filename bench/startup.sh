#!/usr/bin/env bash
# What one run of fid on one file costs, as a script that runs it once a
# file (find -exec, a loop) pays: RUNS runs each of fid, of `file` on the
# same file (where it is installed) and of /bin/true (the cost of starting
# any program here), taken in turn, and the median time of a run of each.
#   bench/startup.sh [FID] [FILE] [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$root/build/fid} file=${2:-$root/README.md} runs=${3:-200}
names=(fid) commands=("$fid -q $file")
if command -v file > /dev/null; then names+=(file); commands+=("file -b $file"); fi
names+=(/bin/true) commands+=(/bin/true)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for _ in $(seq "$runs"); do
    for i in "${!commands[@]}"; do
        start=$(date +%s%N)
        ${commands[$i]} > /dev/null 2>&1 || true
        echo $(( $(date +%s%N) - start )) >> "$out/$i"
    done
done
for i in "${!commands[@]}"; do
    sort -n "$out/$i" | awk -v name="${names[$i]}" \
        '{ v[NR] = $1 } END { printf "%-10s %7.2f ms a run (median of %d)\n", name, v[int((NR + 1) / 2)] / 1e6, NR }'
done
