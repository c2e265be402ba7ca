#!/usr/bin/env bash
# Instructions per file of identification (FIIdHandleExplain and all it
# calls, under callgrind) in the classic and the extended catalogue, over a
# list of files, and over the part of the list that no extended rule
# touches (where the extended catalogue only adds its look at the strong
# signatures). Counts, not times: the same on any quiet or busy machine.
#   bench/extended-cost.sh LIST [FID]      LIST: one path a line (bench/file-list.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list=$1
fid=${2:-$root/build/fid}
command -v valgrind >/dev/null || { echo "extended-cost: needs valgrind" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fid" -q --explain --format json --files-from "$list" 2>/dev/null | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if "id" in r and r.get("rule") is None: print(r["path"])' > "$work/untouched"
count() {  # LIST MODE-OPTION...
    local out="$work/cg.$RANDOM"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$fid" -q -j1 "${@:2}" --files-from "$1" >/dev/null 2>&1
    # awk reads to the end: leaving early would stop callgrind_annotate with
    # SIGPIPE, which pipefail turns into a failure of the whole script.
    callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
        awk '!found && /FIIdHandleExplain/ {gsub(",", "", $1); print $1; found = 1}'
}
for part in "$list" "$work/untouched"; do
    n=$(wc -l < "$part")
    classic=$(count "$part" --classic)
    extended=$(count "$part")
    label=$([ "$part" = "$list" ] && echo "all files" || echo "files no extended rule touches")
    awk -v n="$n" -v c="$classic" -v e="$extended" -v label="$label" 'BEGIN {
        printf "%s (%d): classic %.0f, extended %.0f instructions per file (%+.1f%%)\n",
               label, n, c / n, e / n, 100.0 * (e - c) / c }'
done
