#!/usr/bin/env bash
# fid's answer next to libmagic's (`file -b`) for every corpus file, with a
# column that says whether the two agree on the family (image, archive,
# document, ...), and a short summary, for the extended catalogue (fid's
# default; the table's rows) and for --classic. A report to read, not a test.
#   bench/compare-libmagic.sh [FID] [DIR]
# FID defaults to build/fid, DIR to tests/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fid=${1:-$root/build/fid}
dir=${2:-$root/tests/corpus}
command -v file >/dev/null || { echo "compare-libmagic: 'file' is not installed (apt-get install file)" >&2; exit 2; }
[ -x "$fid" ] || { echo "compare-libmagic: no fid at $fid; build it first" >&2; exit 2; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "$dir" -type f ! -name expected.tsv ! -name '*.sh' | LC_ALL=C sort > "$list"

FID="$fid" LIST="$list" ROOT="$dir" python3 - <<'PY'
import json, os, subprocess, collections

paths = open(os.environ["LIST"], encoding="utf-8", errors="surrogateescape").read().splitlines()
def run_fid(*extra):
    out = subprocess.run([os.environ["FID"], "-q", "--format", "json", *extra, "--files-from", os.environ["LIST"]],
                         capture_output=True, text=True).stdout.splitlines()
    return [json.loads(line) for line in out]
fid = run_fid()
fid_classic = run_fid("--classic")
desc = subprocess.run(["file", "-b", "-f", os.environ["LIST"]], capture_output=True, text=True).stdout.splitlines()
mime = subprocess.run(["file", "-b", "--mime-type", "-f", os.environ["LIST"]],
                      capture_output=True, text=True).stdout.splitlines()

# Media types first, then words of the description, decide a family.
BY_TYPE = [
    ("image/x-eps", "document"), ("image/vnd.dxf", "drawing"), ("image/x-dxf", "drawing"), ("model/iges", "drawing"),
    ("image/", "image"), ("video/", "movie/audio"), ("audio/", "movie/audio"), ("message/", "mail"),
    ("text/vcard", "contact"), ("text/x-vcard", "contact"), ("text/directory", "contact"),
    ("text/html", "markup"), ("application/xhtml", "markup"), ("text/xml", "markup"), ("application/xml", "markup"),
    ("application/zip", "archive"), ("application/gzip", "archive"), ("application/x-gzip", "archive"),
    ("application/x-tar", "archive"), ("application/x-bzip2", "archive"), ("application/x-xz", "archive"),
    ("application/x-compress", "archive"), ("application/x-lzh", "archive"), ("application/x-lha", "archive"),
    ("application/x-arj", "archive"), ("application/x-7z", "archive"), ("application/vnd.rar", "archive"),
    ("application/x-executable", "executable"), ("application/x-sharedlib", "executable"),
    ("application/x-object", "executable"), ("application/x-mach-binary", "executable"),
    ("application/vnd.microsoft.portable-executable", "executable"), ("application/x-bytecode.python", "executable"),
    ("application/x-archive", "archive"), ("application/vnd.debian.binary-package", "archive"),
    ("application/x-rpm", "archive"), ("application/zstd", "archive"), ("application/x-lz", "archive"),
    ("application/x-cpio", "archive"), ("font/", "font"), ("application/vnd.sqlite3", "database"),
    ("application/x-pie-executable", "executable"), ("application/x-dosexec", "executable"),
    ("application/pdf", "document"), ("application/postscript", "document"), ("text/rtf", "document"),
    ("application/rtf", "document"), ("application/msword", "document"), ("application/vnd.wordperfect", "document"),
    ("application/vnd.oasis.opendocument.text", "document"), ("wordprocessingml", "document"),
    ("application/vnd.ms-excel", "spreadsheet"), ("spreadsheet", "spreadsheet"), ("lotus", "spreadsheet"),
    ("application/x-dbf", "database"), ("application/x-dbase", "database"), ("application/vnd.ms-access", "database"),
    ("application/vnd.ms-powerpoint", "presentation"), ("presentation", "presentation"),
    ("application/x-ole-storage", "storage"), ("application/CDFV2", "storage"),
]
BY_WORD = [
    ("eps", "document"), ("dxf", "drawing"), ("iges", "drawing"), ("cursor", "image"), ("image", "image"), ("bitmap", "image"), ("icon", "image"), ("jpeg", "image"), ("metafile", "drawing"),
    ("drawing", "drawing"), ("dxf", "drawing"), ("iges", "drawing"), ("cgm", "drawing"), ("postscript", "document"),
    ("movie", "movie/audio"), ("video", "movie/audio"), ("audio", "movie/audio"), ("midi", "movie/audio"),
    ("archive", "archive"), ("compress", "archive"), ("spreadsheet", "spreadsheet"), ("workbook", "spreadsheet"),
    ("database", "database"), ("dbase", "database"), ("presentation", "presentation"), ("mail", "mail"),
    ("vcard", "contact"), ("html", "markup"), ("xml", "markup"), ("executable", "executable"), ("document", "document"),
    ("word", "document"), ("text", "text"),
]

def family(media, words):
    media = (media or "").lower()
    for prefix, fam in BY_TYPE:
        if prefix.lower() in media and not media.startswith("application/octet-stream"):
            return fam
    words = (words or "").lower()
    for word, fam in BY_WORD:
        if word in words:
            return fam
    return "text" if media.startswith("text/") else "other"

root = os.environ["ROOT"].rstrip("/") + "/"
agree = collections.Counter()
total = collections.Counter()
print("\t".join(["path", "fid id", "fid name", "file -b", "fid family", "file family", "agree"]))
for path, f, d, m in zip(paths, fid, desc, mime):
    fid_family = family(f.get("media_type"), f.get("name")) if "id" in f else "error"
    file_family = family(m, d)
    same = fid_family == file_family
    total[fid_family] += 1
    agree[fid_family] += same
    print("\t".join([path.removeprefix(root), str(f.get("id", "-")), f.get("name", f.get("error", "")), d[:60],
                     fid_family, file_family, "yes" if same else "no"]))

n = sum(total.values())
print()
print(f"{n} files; extended fid and file -b agree on the family for {sum(agree.values())} "
      f"({100.0 * sum(agree.values()) / max(n, 1):.0f}%).")
for fam in sorted(total):
    print(f"  {fam:14s} {agree[fam]:4d} of {total[fam]:4d} agree")
classic_agree = sum((family(f.get("media_type"), f.get("name")) if "id" in f else "error") == family(m, d)
                    for f, d, m in zip(fid_classic, desc, mime))
print(f"With --classic they agree for {classic_agree} ({100.0 * classic_agree / max(n, 1):.0f}%).")
PY
