#!/usr/bin/env bash
# Size and time of the collection report over a tree of many files.
#   bench/report-bench.sh [FID] [FILES]
# Builds a tree of FILES (default 100,000) small files under a temporary
# folder, copied round-robin from the corpus under names of their own (with
# extensions that match, mismatch, or are missing), then times
# `fid -r -q --report` over it and reports the page's size.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$here/build/fid}
count=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t sources < <(find "$here/tests/corpus" -type f -size -64k ! -name '*.tsv' ! -name '*.sh' | sort)
python3 - "$work/tree" "$count" "${sources[@]}" <<'PY'
import os, sys
root, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
blobs = [open(s, "rb").read() for s in sources]
exts = ["", ".bin", ".doc", ".txt", ".dat"]
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder)
    src = sources[i % len(sources)]
    own = os.path.splitext(src)[1]
    name = "f%06d%s" % (i, own if i % 3 else exts[i % len(exts)])
    with open(os.path.join(folder, name), "wb") as f:
        f.write(blobs[i % len(blobs)])
PY
echo "tree: $count files, $(du -sh "$work/tree" | cut -f1)"
start=$(date +%s.%N)
"$fid" -r -q --report "$work/report.html" "$work/tree" || true
end=$(date +%s.%N)
printf 'fid -r -q --report: %.2f s for %d files\n' "$(echo "$end - $start" | bc)" "$count"
echo "report: $(stat -c %s "$work/report.html") bytes"
start=$(date +%s.%N)
"$fid" -r -q "$work/tree" > /dev/null || true
end=$(date +%s.%N)
printf 'fid -r without a report: %.2f s\n' "$(echo "$end - $start" | bc)"
