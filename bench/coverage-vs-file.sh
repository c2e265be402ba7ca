#!/usr/bin/env bash
# How many files fid names as `file --mime-type` does, in both catalogues.
# A file counts as named precisely by file when its media type is neither
# application/octet-stream nor text/plain; fid agrees when its media type
# is the same (after the aliases below, where two names mean one type, and
# counting an XML vocabulary's +xml type as naming XML).
# A report to read, not a test.
#   bench/coverage-vs-file.sh LIST [FID]      LIST: one path a line
#   bench/coverage-vs-file.sh --sample N [FID] (N files taken evenly from /usr and /etc)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${1:-}" = "--sample" ]; then
    find /usr /etc -xdev -type f -readable 2>/dev/null | LC_ALL=C sort > "$work/all"
    total=$(wc -l < "$work/all")
    awk -v k=$(( total / $2 > 0 ? total / $2 : 1 )) 'NR % k == 0' "$work/all" > "$work/list"
    shift 2
else
    cp "$1" "$work/list"
    shift
fi
fid=${1:-$root/build/fid}
command -v file >/dev/null || { echo "coverage-vs-file: 'file' is not installed" >&2; exit 2; }
file -b --mime-type -f "$work/list" > "$work/file"
# JSON records carry their path, so a path that fails is matched up too.
"$fid" -q --format json --files-from "$work/list" > "$work/extended" 2>/dev/null || true
"$fid" -q --format json --classic --files-from "$work/list" > "$work/classic" 2>/dev/null || true
WORK="$work" python3 - <<'PY'
import collections, os
w = os.environ["WORK"]
read = lambda n: open(os.path.join(w, n), encoding="utf-8", errors="replace").read().splitlines()
import json
def media_by_path(name):
    out = {}
    for line in read(name):
        r = json.loads(line)
        out[r.get("path")] = r.get("media_type", "error") or "error"
    return out
paths, file_types = read("list"), read("file")
by_ext, by_cls = media_by_path("extended"), media_by_path("classic")
ext = [by_ext.get(p, "error") for p in paths]
cls = [by_cls.get(p, "error") for p in paths]
ALIASES = {"font/sfnt": {"font/ttf", "font/otf"}, "application/x-gzip": {"application/gzip"},
           "text/xml": {"application/xml"}, "image/x-ms-bmp": {"image/bmp"},
           "application/x-dosexec": {"application/vnd.microsoft.portable-executable"},
           "audio/x-wav": {"audio/wav", "audio/vnd.wave"}, "application/x-zstd": {"application/zstd"},
           "inode/x-empty": {"application/x-empty"}, "text/x-script.python": {"text/x-python", "text/x-python3"},
           "text/x-shellscript": {"application/x-shellscript"}, "text/x-perl": {"application/x-perl"},
           "text/html": {"application/xhtml+xml"}}
def same(theirs, ours):
    ours = ours.split(";")[0].strip()
    # An XML vocabulary (image/svg+xml, application/rss+xml) names XML more closely.
    xml_kind = theirs in ("text/xml", "application/xml") and ours.endswith("+xml")
    return ours == theirs or ours in ALIASES.get(theirs, ()) or xml_kind
vague = {"application/octet-stream", "text/plain"}
precise = [(f, e, c) for f, e, c in zip(file_types, ext, cls) if f not in vague]
n = len(paths)
print(f"{n} files; file names {len(precise)} precisely (not octet-stream or text/plain)")
for label, idx in (("classic", 2), ("extended", 1)):
    agree = sum(same(p[0], p[idx]) for p in precise)
    print(f"  fid {label:8}: names {agree} of them as file does ({100.0 * agree / max(1, len(precise)):.1f}%)")
misses = collections.Counter(p[0] for p in precise if not same(p[0], p[1]))
print("  file's types that extended fid names otherwise, most frequent first:")
for t, k in misses.most_common(25):
    print(f"    {k:6} {t}")
PY
