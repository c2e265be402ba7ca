#!/usr/bin/env bash
# Writes a list of regular files for fi_compare: the test corpus first, then
# files of this machine's system folders, at least COUNT in all, taken evenly
# from the whole of those folders (so that programs and libraries are in it
# as well as the documentation that /usr/share begins with).
#   bench/file-list.sh [COUNT] > list
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-12000}
corpus=$(mktemp)
trap 'rm -f "$corpus"' EXIT
find "$root/tests/corpus" -type f ! -name expected.tsv ! -name "*.sh" 2>/dev/null > "$corpus" || true
cat "$corpus"
want=$((count - $(wc -l < "$corpus")))
find /usr/share /usr/lib /usr/bin /etc -xdev -type f -readable 2>/dev/null | LC_ALL=C sort |
    awk -v want="$want" '{ all[NR] = $0 } END {
        if (want <= 0) exit
        step = NR / want; if (step < 1) step = 1
        for (i = 1; i <= NR && taken < want; i += step) { print all[int(i)]; ++taken }
    }'
