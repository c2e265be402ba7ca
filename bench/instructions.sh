#!/usr/bin/env bash
# Instructions per identification (fid's FIIdFile, host included), by
# outcome class (that of the text fallback on), counted by callgrind. FLAGS:
# the FI_IDFLAG_... bits, 1 (the text fallback) unless given; 3 adds the
# extended catalogue.
#   bench/instructions.sh FI_COMPARE LIST [FLAGS]
set -eu
compare=$1 list=$2 flags=${3:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$compare" --instructions "$list" "$flags" > /dev/null 2> "$out/log"
total=0 files=0
printf '%-13s %7s %12s\n' class files instr/file
for f in "$out"/cg.*.*; do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    ir=$(sed -n 's/^totals: //p' "$f" | head -n 1)
    set -- $label
    [ "${2:-0}" -gt 0 ] || continue
    printf '%-13s %7d %12.0f\n' "$1" "$2" "$(echo "$ir / $2" | bc -l)"
    total=$((total + ir)) files=$((files + $2))
done
printf '%-13s %7d %12.0f\n' all "$files" "$(echo "$total / $files" | bc -l)"
