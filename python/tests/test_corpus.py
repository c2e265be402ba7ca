"""Every corpus file, through every kind of source and under every setting
of the flags, gets exactly the C library's answer (id, name, media type and
the whole explanation)."""

import io
import os
from pathlib import Path

import pytest

import fid
from conftest import FLAG_SETTINGS, flag_bits


# How each kind of source is handed over, and whether the library is told
# the file's name (a path and an opened file are; bytes are not).
SOURCES = {
    "str path": (lambda path, flags: fid.identify(path, **flags), False),
    "pathlib.Path": (lambda path, flags: fid.identify(Path(path), **flags), False),
    "bytes": (lambda path, flags: fid.identify(Path(path).read_bytes(), **flags), True),
    "memoryview": (lambda path, flags: fid.identify(memoryview(bytearray(Path(path).read_bytes())), **flags), True),
    "open file": (lambda path, flags: _from_open_file(path, flags), False),
    "BytesIO": (lambda path, flags: fid.identify(io.BytesIO(Path(path).read_bytes()), **flags), True),
}


def _from_open_file(path, flags):
    with open(path, "rb") as file:
        return fid.identify(file, **flags)


@pytest.mark.parametrize("text,extended", FLAG_SETTINGS)
@pytest.mark.parametrize("kind", SOURCES)
def test_corpus_answers_are_the_c_librarys(corpus, reference, kind, text, extended):
    identify, unnamed = SOURCES[kind]
    expected = reference(flag_bits(text, extended), memory=unnamed)
    flags = {"text": text, "extended": extended}
    mismatches = []
    for path, _ in corpus:
        got = identify(path, flags)
        if got != expected[path]:
            mismatches.append(f"{os.path.relpath(path)}: {got} != C {expected[path]}")
    assert not mismatches, "\n".join(mismatches)


def test_classic_answers_are_the_corpus_tables(corpus):
    wrong = [(path, expected, got.id) for path, expected in corpus
             if (got := fid.identify(path, extended=False)).id != expected]
    assert not wrong


@pytest.mark.parametrize("text,extended", FLAG_SETTINGS)
def test_identify_many_is_identify_for_each_path(corpus, text, extended):
    paths = [path for path, _ in corpus]
    assert fid.identify_many(paths, text=text, extended=extended) == \
        [fid.identify(path, text=text, extended=extended) for path in paths]
