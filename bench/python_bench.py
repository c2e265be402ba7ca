#!/usr/bin/env python3
"""fid's Python package next to python-magic (libmagic) on one list of files.

    bench/file-list.sh 12000 > /tmp/files
    .venv/bin/python bench/python_bench.py /tmp/files [ROUNDS]

Each round times, in turn on the same list: fid.identify_many on one thread
and on every CPU, fid.identify in a Python loop and from a pool of Python
threads (one per CPU, to show the GIL released), and python-magic's
Magic().from_file in a Python loop (description and media type, the
database loaded once). Rounds interleave the contenders so that each sees
the same page cache; the best round of each is reported, in files per
second. Paths that fail (vanished, unreadable) count for both as done.
"""

import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import fid

try:
    import magic
except ImportError:
    sys.exit("python_bench: python-magic is not installed (apt-get install python3-magic)")


def cpus():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def fid_many(threads):
    def run(paths):
        fid.identify_many(paths, threads=threads, return_exceptions=True)
    return run


def fid_loop(paths):
    for path in paths:
        try:
            fid.identify(path)
        except OSError:
            pass


def fid_pool(threads):
    """fid.identify from a pool of Python threads: it releases the GIL."""
    def run(paths):
        with ThreadPoolExecutor(threads) as pool:
            for future in [pool.submit(fid_loop, paths[i::threads]) for i in range(threads)]:
                future.result()
    return run


def magic_loop(mime):
    detector = magic.Magic(mime=mime)

    def run(paths):
        for path in paths:
            try:
                detector.from_file(path)
            except (OSError, magic.MagicException):
                pass
    return run


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as listing:
        paths = [line.rstrip("\n") for line in listing if line.strip()]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    n = cpus()
    contenders = {
        "fid.identify_many, 1 thread": fid_many(1),
        f"fid.identify_many, {n} threads": fid_many(n),
        "fid.identify, Python loop": fid_loop,
        f"fid.identify, {n} Python threads": fid_pool(n),
        "python-magic from_file (description)": magic_loop(False),
        "python-magic from_file (mime)": magic_loop(True),
    }
    fid_many(n)(paths)  # the first pass brings the files into the page cache for all
    best = {name: float("inf") for name in contenders}
    for _ in range(rounds):
        for name, run in contenders.items():
            start = time.perf_counter()
            run(paths)
            best[name] = min(best[name], time.perf_counter() - start)

    print(f"{len(paths)} files, best of {rounds} rounds, fid {fid.__version__}, python-magic on libmagic {magic.version() if hasattr(magic, 'version') else '?'}")
    print(f"| | files/s | per file |\n|---|---|---|")
    for name, seconds in best.items():
        print(f"| {name} | {len(paths) / seconds:,.0f} | {seconds / len(paths) * 1e6:.1f} us |")
    reference = best["python-magic from_file (description)"]
    print(f"\nfid.identify_many on 1 thread: {reference / best['fid.identify_many, 1 thread']:.0f} times "
          f"python-magic's rate; on {n} threads {best['fid.identify_many, 1 thread'] / best[f'fid.identify_many, {n} threads']:.1f} "
          f"times its own on one.")


if __name__ == "__main__":
    main()
