#!/usr/bin/env bash
# Two builds of fid in turn over one tree, RUNS runs of each at every job
# count, and the median, mean and least wall time of each: a change to the
# walk or the pipeline that moves the time by a few per cent shows in the
# medians, where a best of five on a machine whose speed wanders does not.
#   bench/ab-walk.sh FID_A FID_B [TREE] [RUNS] [JOBS...]
set -eu
a=$1 b=$2 tree=${3:-/usr/share} runs=${4:-10}
shift $(( $# < 4 ? $# : 4 ))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(8 "$(nproc)")
"$a" -q -r "$tree" > /dev/null 2>&1 || true   # the tree into the page cache
printf '%4s %5s %10s %10s %10s\n' jobs build "median ms" "mean ms" "least ms"
for j in "${jobs[@]}"; do
    times_a=() times_b=()
    for _ in $(seq "$runs"); do
        for which in a b; do
            fid=$a; [ "$which" = a ] || fid=$b
            start=$(date +%s%N)
            "$fid" -q -j "$j" -r "$tree" > /dev/null 2>&1 || true
            t=$(( ($(date +%s%N) - start) / 1000 ))
            if [ "$which" = a ]; then times_a+=("$t"); else times_b+=("$t"); fi
        done
    done
    for which in a b; do
        if [ "$which" = a ]; then set -- "${times_a[@]}"; else set -- "${times_b[@]}"; fi
        printf '%s\n' "$@" | sort -n | awk -v j="$j" -v w="$which" '
            { t[NR] = $1; sum += $1 }
            END { printf "%4d %5s %10.1f %10.1f %10.1f\n", j, w, t[int((NR + 1) / 2)] / 1000, sum / NR / 1000, t[1] / 1000 }'
    done
done
