#!/usr/bin/env bash
# The README's GNU parallel recipe, on the job slots of this machine instead
# of ssh hosts: the corpus's list of paths (and one path that is missing) cut
# into small blocks, each block through a fid of its own, the output kept in
# input order. It must be byte for byte the output of one fid over the whole
# list, and more than one block must have run.
#   tests/parallel/pipe.sh [FID]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fid=${1:-$root/build/fid}
slots=4
block=1k
command -v parallel >/dev/null || { echo "parallel: GNU parallel is not installed (apt-get install parallel)" >&2; exit 2; }
[ -x "$fid" ] || { echo "parallel: no fid at $fid; build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ find "$root/tests/corpus" -type f ! -name expected.tsv ! -name '*.sh' | LC_ALL=C sort; echo "$work/missing"; } > "$work/list"

# Both exit 1: one path cannot be identified. Its JSON error record is part of the output.
serial=0
"$fid" -q --files-from - --format json < "$work/list" > "$work/serial" 2>/dev/null || serial=$?
spread=0
parallel --will-cite --pipe --keep-order --block "$block" -j "$slots" --joblog "$work/jobs" \
  "$fid" -q --files-from - --format json < "$work/list" > "$work/spread" 2>/dev/null || spread=$?

paths=$(wc -l < "$work/list")
blocks=$(($(wc -l < "$work/jobs") - 1))
failed=0
check() { if "$@"; then :; else echo "parallel: FAILED: $*" >&2; failed=$((failed + 1)); fi; }
check [ "$serial" -eq 1 ]
check [ "$spread" -eq 1 ]          # parallel's status: how many jobs failed; the missing path is in one
check [ "$(wc -l < "$work/serial")" -eq "$paths" ]
check cmp -s "$work/serial" "$work/spread"
check [ "$blocks" -gt 1 ]
echo "parallel: $paths paths in $blocks blocks on $slots job slots; output equal to one fid's: $((5 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
