"""Shared fixtures: the corpus of the source tree, and the C library's own
answers for it (tests/reference.c, built against the CMake build's static
libraries), which the package must give back unchanged."""

import functools
import os
import shutil
import subprocess
from pathlib import Path

import pytest

import fid

REPO = Path(__file__).resolve().parents[2]
CORPUS = REPO / "tests" / "corpus"
BUILD = Path(os.environ.get("FID_BUILD_DIR", REPO / "build"))

# FIExplanation's decidedBy and charset values, as fid spells them.
BASIS = {0: "nothing", 1: "entry", 2: "checker", 3: "text", 5: "rule"}
CHARSETS = [None, "us-ascii", "utf-8", "utf-16le", "utf-16be", "utf-32le", "utf-32be"]

# (text, extended) -> the FI_IDFLAG_... bits.
FLAG_SETTINGS = [(True, True), (True, False), (False, True), (False, False)]


def flag_bits(text, extended):
    return (1 if text else 0) | (2 if extended else 0)


def corpus_files():
    """(path, expected ID) of every file the corpus tables list."""
    rows = []
    for table in sorted(CORPUS.glob("*/expected.tsv")):
        for line in table.read_text(encoding="utf-8").splitlines():
            if not line or line.startswith("#"):
                continue
            path, expected = line.split("\t")[:2]
            rows.append((str(table.parent / path), int(expected)))
    return rows


@pytest.fixture(scope="session")
def corpus():
    rows = corpus_files()
    if not rows:
        pytest.fail(f"no corpus tables under {CORPUS}")
    return rows


def _find_library(name):
    for path in sorted(BUILD.rglob(name)):
        return path
    return None


@pytest.fixture(scope="session")
def reference_program(tmp_path_factory):
    libraries = [_find_library("libfi_host.a"), _find_library("libfi.a")]
    compiler, linker = shutil.which("cc"), shutil.which("c++")
    if None in libraries or compiler is None or linker is None:
        message = f"the C library's static libraries are not built under {BUILD} (or no cc/c++)"
        if os.environ.get("FID_REQUIRE_REFERENCE"):
            pytest.fail(message)
        pytest.skip(message)
    out = tmp_path_factory.mktemp("reference")
    obj, exe = out / "reference.o", out / "reference"
    subprocess.run([compiler, "-std=c99", "-Wall", "-Wextra", "-I", str(REPO / "include"), "-c",
                    str(Path(__file__).with_name("reference.c")), "-o", str(obj)], check=True)
    # The two static libraries call each other.
    subprocess.run([linker, str(obj), "-Wl,--start-group", *map(str, libraries), "-Wl,--end-group", "-pthread",
                    "-o", str(exe)], check=True)
    return exe


def _parse(line):
    if line == "error":
        return None
    id_, name, media_type, decided_by, entry, checker, rule, charset, entries_run = line.split("\t")
    return fid.Identification(
        id=int(id_), name=name, media_type=media_type, basis=BASIS[int(decided_by)],
        entry=int(entry) or None, checker=None if checker == "-" else checker, rule=None if rule == "-" else rule,
        charset=CHARSETS[int(charset)], entries_run=int(entries_run))


@pytest.fixture(scope="session")
def reference(reference_program, corpus):
    """reference(flags, memory=False): {path: the C library's Identification}."""

    @functools.lru_cache(maxsize=None)
    def answers(flags, memory=False):
        paths = [path for path, _ in corpus]
        args = [str(reference_program), str(flags)] + (["memory"] if memory else [])
        run = subprocess.run(args, input="\n".join(paths) + "\n", capture_output=True, text=True, check=True)
        lines = run.stdout.splitlines()
        assert len(lines) == len(paths)
        return {path: _parse(line) for path, line in zip(paths, lines)}

    return answers
