#!/usr/bin/env bash
# Compares every answer of two builds of fi_answers (ID, what decided it,
# deciding entry, checker, entries run; text fallback off and on) over the
# test corpus, the fuzz regressions, a list of system files and inputs
# generated from all of those. Prints the first differences and fails when
# there are any.
#   bench/differential.sh REFERENCE_FI_ANSWERS NEW_FI_ANSWERS [SYSTEM_FILES [GENERATED]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
ref=$1 new=$2 system=${3:-12000} generated=${4:-200000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
{
    find "$root/tests/corpus" "$root/fuzz/regressions" -type f ! -name expected.tsv ! -name "*.sh" | sort
    find /usr/share /usr/lib /usr/bin /etc -xdev -type f -readable 2>/dev/null | sort | head -n "$system"
} > "$out/files"
find "$root/tests/corpus" "$root/fuzz/regressions" -type f ! -name expected.tsv ! -name "*.sh" | sort > "$out/seeds"
status=0
for mode in files generated; do
    if [ $mode = files ]; then args=("$out/files"); else args=("$out/seeds" "$generated"); fi
    "$ref" $mode "${args[@]}" > "$out/ref.$mode" &
    "$new" $mode "${args[@]}" > "$out/new.$mode"
    wait
    lines=$(wc -l < "$out/ref.$mode")
    if cmp -s "$out/ref.$mode" "$out/new.$mode"; then
        echo "$mode: $lines answers, all identical"
    else
        echo "$mode: answers differ:"
        diff "$out/ref.$mode" "$out/new.$mode" | head -n 20
        status=1
    fi
done
exit $status
