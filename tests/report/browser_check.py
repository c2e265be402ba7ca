#!/usr/bin/env python3
"""The collection report in a real browser.

Opens a report in headless Chromium, driven over the DevTools protocol on a
pipe (no network, no packages beyond Python's own), and requires that the
page loads without console errors or exceptions, that every chart has a
non-zero size on the page, that a screenshot is not blank and that the page
prints to PDF.

    browser_check.py REPORT.html [OUT_DIR]
    browser_check.py --fid FID TREE [OUT_DIR]   (makes the report of TREE first)

Exits 77 (skipped) when no Chromium is found, unless FID_REQUIRE_BROWSER is
set, as it is in CI.
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIPPED = 77
TIMEOUT_SECONDS = 60


def find_chromium():
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class DevTools:
    """Commands to a browser started with --remote-debugging-pipe: JSON
    messages ending in NUL, written to its fd 3 and read from its fd 4."""

    def __init__(self, chromium, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
                 "--user-data-dir=" + profile, "--window-size=1200,900"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium will not start as root with its sandbox
        def wire():
            # The pipe ends may themselves be 3 or 4: move them out of the
            # way first, then put them where the browser looks for them.
            reads, writes = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reads, 3, inheritable=True)
            os.dup2(writes, 4, inheritable=True)
        self.process = subprocess.Popen([chromium] + flags + ["about:blank"], preexec_fn=wire, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def _message(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, session=None, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            event = self._message()
            self.events.append(event)
            if event.get("method") == method:
                return event

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def png_pixels(png):
    """(width, height, rows of bytes) of an 8-bit non-interlaced PNG."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, data, width = 8, b"", 0
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0, "an 8-bit, non-interlaced screenshot"
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            data += body
        pos += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows, channels


def distinct_colours(png):
    width, height, rows, channels = png_pixels(png)
    colours = set()
    for row in rows[::4]:
        for x in range(0, width * channels, channels * 4):
            colours.add(row[x:x + 3])
    return colours


def make_report(fid, tree, directory):
    report = os.path.join(directory, "report.html")
    subprocess.run([fid, "-q", "-r", "--report", report, tree], check=True, stdout=subprocess.DEVNULL)
    return report


def main():
    args = sys.argv[1:]
    made = None
    if args[:1] == ["--fid"]:
        made = tempfile.TemporaryDirectory()
        report = make_report(args[1], args[2], made.name)
        args = args[3:]
    else:
        report, args = os.path.abspath(args[0]), args[1:]
    out_dir = args[0] if args else None
    chromium = find_chromium()
    if chromium is None:
        print("no Chromium found")
        return 1 if os.environ.get("FID_REQUIRE_BROWSER") else SKIPPED
    with tempfile.TemporaryDirectory() as profile:
        tools = DevTools(chromium, profile)
        try:
            target = tools.call("Target.createTarget", url="about:blank")["targetId"]
            session = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
            for domain in ("Page", "Runtime", "Log"):
                tools.call(domain + ".enable", session=session)
            tools.call("Page.navigate", session=session, url="file://" + report)
            tools.wait_for("Page.loadEventFired")
            sizes = tools.call("Runtime.evaluate", session=session, returnByValue=True, expression=(
                "[...document.querySelectorAll('svg.chart')].map(s => {const r = s.getBoundingClientRect();"
                " return [r.width, r.height];})"))["result"]["value"]
            headings = tools.call("Runtime.evaluate", session=session, returnByValue=True,
                                  expression="document.querySelectorAll('h1, h2').length")["result"]["value"]
            shot = base64.b64decode(tools.call("Page.captureScreenshot", session=session, format="png")["data"])
            pdf = base64.b64decode(tools.call("Page.printToPDF", session=session)["data"])
        finally:
            tools.close()
    problems = []
    for event in tools.events:
        method = event.get("method")
        params = event.get("params", {})
        if method == "Runtime.exceptionThrown":
            problems.append("exception: " + json.dumps(params.get("exceptionDetails", {}))[:300])
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            problems.append("console error: " + json.dumps(params.get("args", []))[:300])
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            problems.append("log error: " + params["entry"].get("text", "")[:300])
    if not sizes:
        problems.append("no chart on the page")
    for i, (width, height) in enumerate(sizes):
        if width <= 0 or height <= 0:
            problems.append(f"chart {i} has size {width}x{height}")
    colours = distinct_colours(shot)
    if len(colours) < 3:
        problems.append(f"the screenshot is blank ({len(colours)} colours)")
    if not pdf.startswith(b"%PDF") or len(pdf) < 2000:
        problems.append(f"no printable PDF ({len(pdf)} bytes)")
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        with open(os.path.join(out_dir, "report.png"), "wb") as f:
            f.write(shot)
        with open(os.path.join(out_dir, "report.pdf"), "wb") as f:
            f.write(pdf)
    print(f"{len(sizes)} charts, {headings} headings, {len(colours)} colours in the screenshot, "
          f"{len(pdf)} bytes of PDF")
    for problem in problems:
        print("problem:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
