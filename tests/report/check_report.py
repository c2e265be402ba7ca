#!/usr/bin/env python3
"""The collection report against the records of the same run.

Runs fid once with --format json, --summary and --report over a tree, then
reads the report back with html.parser and requires its figures to be the
JSON records' and the summary's: totals, every format's count and bytes,
the catalogue, family and basis tables, extension mismatches, unidentified
files by extension and errors by reason. A second run must give the same
report apart from its "made" line.

    check_report.py FID CORPUS_DIR
"""
import collections
import html.parser
import json
import os
import re
import subprocess
import sys
import tempfile


class Page(html.parser.HTMLParser):
    """Tables by the id of the heading before them; texts of headings, svgs."""

    def __init__(self):
        super().__init__()
        self.section = None
        self.tables = collections.defaultdict(list)  # section id -> list of tables (rows of cells)
        self.headings = []
        self.svgs = 0
        self.svg_titles = 0
        self.paragraphs = collections.defaultdict(list)
        self._cell = None
        self._row = None
        self._heading = None
        self._para = None
        self._in_svg_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("h1", "h2"):
            self.section = attrs.get("id")
            self._heading = ""
        elif tag == "table":
            self.tables[self.section].append([])
        elif tag == "tr":
            self._row = []
        elif tag in ("td", "th"):
            self._cell = ""
        elif tag == "br" and self._cell is not None:
            self._cell += "\n"
        elif tag == "svg":
            self.svgs += 1
            assert attrs.get("role") == "img", "a chart is an image to assistive technology"
            assert attrs.get("aria-labelledby"), "a chart names its title and description"
        elif tag == "title" and self.svgs:
            self._in_svg_title = True
        elif tag == "p":
            self._para = ""

    def handle_endtag(self, tag):
        if tag in ("h1", "h2"):
            self.headings.append((tag, self._heading))
            self._heading = None
        elif tag in ("td", "th") and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            self.tables[self.section][-1].append(self._row)
            self._row = None
        elif tag == "title" and self._in_svg_title:
            self.svg_titles += 1
            self._in_svg_title = False
        elif tag == "p" and self._para is not None:
            self.paragraphs[self.section].append(self._para)
            self._para = None

    def handle_data(self, data):
        if self._heading is not None:
            self._heading += data
        if self._cell is not None:
            self._cell += data
        if self._para is not None:
            self._para += data


def number(text):
    return int(text.replace(",", ""))


def run_fid(fid, args, report):
    done = subprocess.run([fid, "--format", "json", "--summary", "--report", report, "-j", "4"] + args,
                          capture_output=True)
    records = [json.loads(line) for line in done.stdout.decode().splitlines() if line.strip()]
    return records, done.stderr.decode(errors="replace"), done.returncode


def read_report(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    page.feed(text)
    return page, text


def table_by_first_column(rows):
    return {row[0]: row[1:] for row in rows[1:]}


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def check(fid, args, label):
    with tempfile.TemporaryDirectory() as out:
        report = os.path.join(out, "report.html")
        records, stderr, status = run_fid(fid, args, report)
        page, text = read_report(report)
        again = os.path.join(out, "again.html")
        run_fid(fid, args, again)
        _, text_again = read_report(again)

    made = re.compile(r'<p class="made">[^<]*</p>')
    expect(made.sub("", text) == made.sub("", text_again), f"{label}: two runs differ beyond the made line")
    expect("<script" not in text and "http://" not in text.replace("http://www.w3.org/2000/svg", ""),
           f"{label}: the page is self-contained")
    expect([h for h, _ in page.headings].count("h1") == 1, f"{label}: one h1")
    expect(page.svgs >= 5 and page.svg_titles >= page.svgs, f"{label}: every chart has its title")

    identified = [r for r in records if "id" in r and r.get("id") is not None and not r.get("error")]
    failed = [r for r in records if r.get("error")]
    counts = collections.Counter(r["id"] for r in identified)
    sizes = collections.Counter()
    for r in identified:
        sizes[r["id"]] += os.path.getsize(r["path"]) if os.path.isfile(r["path"]) else 0

    # Totals against the JSON records and against --summary's last line.
    totals = table_by_first_column(page.tables["totals"][0])
    expect(number(totals["Files"][0]) == len(records), f"{label}: files {totals['Files']} vs {len(records)}")
    expect(number(totals["Failed"][0]) == len(failed), f"{label}: failed")
    expect(number(totals["Unidentified"][0]) == counts[1999], f"{label}: unidentified")
    expect(number(totals["Plain text"][0]) == counts[4022], f"{label}: text")
    named = len(identified) - counts[1999] - counts[4022]
    expect(number(totals["Named"][0]) == named, f"{label}: named")
    last = [line for line in stderr.splitlines() if re.match(r"\s*[\d,]+ files?[:,] ", line)]
    expect(last, f"{label}: --summary has its totals line")
    summary = re.match(r"\s*([\d,]+) files?: ([\d,]+) named, ([\d,]+) unidentified, ([\d,]+) text, ([\d,]+) failed",
                       last[-1])
    if summary:
        expect([number(g) for g in summary.groups()] == [len(records), named, counts[1999], counts[4022], len(failed)],
               f"{label}: report and --summary agree")
    else:
        older = re.match(r"\s*([\d,]+) files, ([\d,]+) identified, ([\d,]+) could not be", last[-1])
        expect(older, f"{label}: summary line {last[-1]!r}")
        expect([number(g) for g in older.groups()] == [len(records), len(identified), len(failed)],
               f"{label}: report and --summary agree")

    # Every format: count and bytes as the records give them.
    formats = page.tables["formats"][0]
    expect(formats[0][:6] == ["ID", "Name", "Media type", "Files", "Bytes", "Example"], f"{label}: format columns")
    listed = {int(row[0]): row for row in formats[1:]}
    expect(set(listed) == set(counts), f"{label}: the formats listed are those found")
    for fid_id, row in listed.items():
        expect(number(row[3]) == counts[fid_id], f"{label}: count of {fid_id}")
        expect(number(row[4]) == sizes[fid_id], f"{label}: bytes of {fid_id}: {row[4]} vs {sizes[fid_id]}")
        example = next(r for r in identified if r["id"] == fid_id)
        expect(row[5] == example["path"], f"{label}: example of {fid_id} is its first file")

    # The basis table: one row per kind of evidence, its files summing up.
    bases = table_by_first_column(page.tables["bases"][0])
    expect(sum(number(v[0]) for v in bases.values()) == len(records), f"{label}: bases sum to all files")
    by_basis = collections.Counter(r.get("basis") for r in records)
    words = {"signature": "signature", "checker": "checker", "extension": "extension alone", "text": "text heuristic",
             "rule": "extended rule", "nothing": "nothing", "failed": "could not be identified"}
    for basis, n in by_basis.items():
        expect(number(bases[words[basis]][0]) == n, f"{label}: basis {basis}")

    # Extension mismatches, per format, against the records' warnings.
    mismatched = collections.Counter(r["name"] for r in identified if r.get("warning") == "extension mismatch")
    rows = table_by_first_column(page.tables["mismatches"][0]) if page.tables["mismatches"] else {}
    expect({k: number(v[0]) for k, v in rows.items()} == dict(mismatched), f"{label}: mismatches {rows} vs {mismatched}")

    # Unidentified files by extension.
    def extension(path):
        base = os.path.basename(path)
        dot = base.rfind(".")
        return "(no extension)" if dot <= 0 or dot == len(base) - 1 else "." + base[dot + 1:].lower()
    unknown = collections.Counter(extension(r["path"]) for r in identified if r["id"] == 1999)
    rows = table_by_first_column(page.tables["unidentified"][0]) if page.tables["unidentified"] else {}
    expect({k: number(v[0]) for k, v in rows.items()} == dict(unknown), f"{label}: unidentified by extension")

    # Errors by reason.
    reasons = collections.Counter(r["error"] for r in failed)
    rows = table_by_first_column(page.tables["errors"][0]) if page.tables["errors"] else {}
    expect({k: number(v[0]) for k, v in rows.items()} == dict(reasons), f"{label}: errors {rows} vs {reasons}")
    print(f"{label}: {len(records)} files, {len(counts)} formats, {sum(mismatched.values())} mismatched, "
          f"{counts[1999]} unidentified, {len(failed)} failed: report agrees")
    return status


def generated_tree(root, corpus):
    """Mismatched extensions, unidentified files, errors, odd names."""
    os.makedirs(os.path.join(root, "docs"))
    gif = os.path.join(corpus, "common", "images")
    sample = next(os.path.join(gif, f) for f in sorted(os.listdir(gif)) if f.endswith(".gif"))
    with open(sample, "rb") as f:
        gif_bytes = f.read()
    for name in ("photo.doc", "picture.txt", "real.gif", "Upper.GIF"):
        with open(os.path.join(root, "docs", name), "wb") as f:
            f.write(gif_bytes)
    for i, name in enumerate(("blob.bin", "blob2.bin", "noext", "data.xyz")):
        with open(os.path.join(root, name), "wb") as f:
            f.write(bytes([0x00, 0x9C, 0x01, 0xFE, i]) * 40)
    with open(os.path.join(root, "a <b> & \"c\".gif"), "wb") as f:
        f.write(gif_bytes)
    os.mkfifo(os.path.join(root, "pipe.fifo"))
    os.symlink("nowhere", os.path.join(root, "dangling"))
    return root


def main():
    fid, corpus = sys.argv[1], sys.argv[2]
    check(fid, ["-r", corpus], "corpus")
    with tempfile.TemporaryDirectory() as tmp:
        root = generated_tree(os.path.join(tmp, "tree"), corpus)
        check(fid, ["-r", "--follow", root], "generated tree")
        listing = os.path.join(tmp, "list")
        with open(listing, "w") as f:
            for dirpath, _, files in sorted(os.walk(root)):
                for name in sorted(files):
                    f.write(os.path.join(dirpath, name) + "\n")
            f.write(os.path.join(root, "missing.gif") + "\n")
        check(fid, ["--files-from", listing], "--files-from list")
        # With -q the report is the output: no records, the same report.
        report = os.path.join(tmp, "quiet.html")
        done = subprocess.run([fid, "-q", "-r", "--report", report, root], capture_output=True)
        expect(done.stdout == b"", "-q with --report writes no records")
        expect(os.path.getsize(report) > 0, "-q with --report still writes the report")
        # A report that cannot be written is refused before the run.
        done = subprocess.run([fid, "-r", "--report", os.path.join(tmp, "no", "such", "dir.html"), root],
                              capture_output=True)
        expect(done.returncode == 2 and b"dir.html" in done.stderr and done.stdout == b"",
               f"an unwritable report is a usage error naming it: {done.returncode} {done.stderr!r}")
    print("report checks passed")


if __name__ == "__main__":
    main()
