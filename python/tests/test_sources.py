"""The kinds of source identify() takes, what it reads of a file object, and
the result and catalogue types."""

import array
import dataclasses
import io
import mmap
import os
import pickle
from pathlib import Path

import pytest

import fid
from conftest import CORPUS

ZIP = CORPUS / "common" / "archives" / "fox.zip"
PNG_HEAD = b"\x89PNG\r\n\x1a\n" + b"\0\0\0\rIHDR" + bytes(17)


class CountingFile(io.RawIOBase):
    """A raw binary file over bytes that counts what it is asked for."""

    def __init__(self, data, short_reads=False):
        self._data = data
        self._pos = 0
        self._short = short_reads
        self.bytes_read = 0
        self.calls = 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def seek(self, offset, whence=os.SEEK_SET):
        base = {os.SEEK_SET: 0, os.SEEK_CUR: self._pos, os.SEEK_END: len(self._data)}[whence]
        self._pos = base + offset
        return self._pos

    def tell(self):
        return self._pos

    def read(self, size=-1):
        self.calls += 1
        if size < 0:
            size = len(self._data) - self._pos
        if self._short:
            size = min(size, 7)  # a raw file may give less than asked
        chunk = self._data[self._pos:self._pos + size]
        self._pos += len(chunk)
        self.bytes_read += len(chunk)
        return chunk


class DirEntryLike:
    """An os.PathLike whose path is bytes, like os.scandir(b".")'s entries."""

    def __init__(self, path):
        self._path = os.fsencode(path)

    def __fspath__(self):
        return self._path


def _mapped(path):
    with open(path, "rb") as file:
        return mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)


@pytest.mark.parametrize("make", [
    pytest.param(str, id="str"),
    pytest.param(Path, id="pathlib.Path"),
    pytest.param(DirEntryLike, id="bytes os.PathLike"),
    pytest.param(lambda p: Path(p).read_bytes(), id="bytes"),
    pytest.param(lambda p: bytearray(Path(p).read_bytes()), id="bytearray"),
    pytest.param(lambda p: memoryview(Path(p).read_bytes()), id="memoryview"),
    pytest.param(lambda p: _mapped(p), id="mmap"),
    pytest.param(lambda p: open(p, "rb"), id="buffered file"),
    pytest.param(lambda p: open(p, "rb", buffering=0), id="raw file"),
    pytest.param(lambda p: io.BytesIO(Path(p).read_bytes()), id="BytesIO"),
    pytest.param(lambda p: CountingFile(Path(p).read_bytes(), short_reads=True), id="short reads"),
])
def test_every_kind_of_source_gives_the_same_answer(make):
    source = make(str(ZIP))
    try:
        assert fid.identify(source) == fid.identify(str(ZIP))
    finally:
        if hasattr(source, "close"):
            source.close()


def test_buffers_of_wider_items_are_read_as_their_bytes():
    data = PNG_HEAD + bytes(3)  # a whole number of 4-byte items
    assert fid.identify(array.array("I", data)) == fid.identify(data)
    assert fid.identify(memoryview(data).cast("I")) == fid.identify(data)


def test_a_slice_of_memory_is_identified_alone():
    data = b"junk" + PNG_HEAD
    assert fid.identify(memoryview(data)[4:]) == fid.identify(PNG_HEAD)


def test_a_file_object_is_read_only_where_identification_asks():
    data = PNG_HEAD + bytes(10_000_000)
    file = CountingFile(data)
    assert fid.identify(file).media_type == "image/png"
    assert file.bytes_read < 64 * 1024
    assert file.calls < 64


def test_a_file_object_is_identified_from_where_it_stands_and_put_back():
    file = CountingFile(b"some leading bytes" + PNG_HEAD)
    file.seek(18)
    assert fid.identify(file) == fid.identify(PNG_HEAD)
    assert file.tell() == 18


def test_an_open_files_name_counts_as_a_paths_does(tmp_path):
    # Some signatures test only the file name's extension (.tga): bytes
    # alone have none, an opened file has its path's.
    path = tmp_path / "picture.tga"
    path.write_bytes(bytes(range(256)))
    with open(path, "rb") as file:
        assert fid.identify(file) == fid.identify(path)
    assert fid.identify(path).id != fid.identify(path.read_bytes()).id


class FailingFile(CountingFile):
    def read(self, size=-1):
        raise OSError(5, "the disk is gone")


class StrFile(CountingFile):
    def read(self, size=-1):
        return "text"


class NoneFile(CountingFile):
    def read(self, size=-1):
        return None


class ReenteringFile(CountingFile):
    def read(self, size=-1):
        fid.identify(PNG_HEAD)
        return super().read(size)


@pytest.mark.parametrize("file,error,message", [
    (ReenteringFile(PNG_HEAD), RuntimeError, "during an identification"),
    (FailingFile(PNG_HEAD), OSError, "the disk is gone"),
    (StrFile(PNG_HEAD), TypeError, "read\\(\\) should return bytes, not str"),
    (NoneFile(PNG_HEAD), BlockingIOError, "non-blocking"),
])
def test_a_file_objects_failure_is_raised_as_it_was(file, error, message):
    with pytest.raises(error, match=message):
        fid.identify(file)
    assert file.tell() == 0


def test_an_unseekable_file_raises_its_own_error():
    read_end, write_end = os.pipe()
    with open(read_end, "rb") as pipe, open(write_end, "wb") as writer:
        writer.write(PNG_HEAD)
        writer.flush()
        with pytest.raises(OSError):
            fid.identify(pipe)


@pytest.mark.parametrize("source,error", [
    (io.StringIO("text"), TypeError),
    (12, TypeError),
    (None, TypeError),
    (3.5, TypeError),
    (["a.txt"], TypeError),
    ("a\0b", ValueError),
    (memoryview(bytes(16))[::2], ValueError),
])
def test_bad_sources_are_refused(source, error):
    with pytest.raises(error):
        fid.identify(source)


def test_the_result_is_an_immutable_hashable_value():
    result = fid.identify(PNG_HEAD)
    with pytest.raises(dataclasses.FrozenInstanceError):
        result.id = 1
    assert {result, fid.identify(PNG_HEAD)} == {result}
    assert pickle.loads(pickle.dumps(result)) == result
    assert repr(result).startswith("Identification(id=%d, name='%s'" % (result.id, result.name))
    assert (result.basis, result.entry is not None, result.checker, result.rule) == ("entry", True, None, None)


def test_flags_choose_the_text_fallback():
    words = b"Nothing but words, in a line of their own.\n"
    assert fid.identify(words).id == fid.TEXT
    assert fid.identify(words, text=False).id == fid.UNIDENTIFIED
    assert fid.identify(words, text=False).basis == "nothing"


def test_formats_is_the_catalogue(corpus):
    formats = fid.formats()
    ids = [f.id for f in formats]
    assert ids == sorted(set(ids))
    assert {fid.UNIDENTIFIED, fid.TEXT} <= set(ids)
    assert {expected for _, expected in corpus} <= set(ids)
    png = next(f for f in formats if f.id == fid.identify(PNG_HEAD).id)
    assert (png.name, png.media_type) == (fid.identify(PNG_HEAD).name, "image/png")
    assert all(f.catalogue == ("extended" if 6000 <= f.id <= 6999 else "classic") for f in formats)
    assert all(f.family and all(e and e == e.lower() and "." not in e for e in f.extensions) for f in formats)


def test_classic_answers_stay_in_the_classic_catalogue(corpus):
    catalogue = {f.id: f.catalogue for f in fid.formats()}
    answers = fid.identify_many([path for path, _ in corpus], extended=False)
    assert {catalogue[a.id] for a in answers} == {"classic"}


def test_empty_sources_of_every_kind_agree(tmp_path):
    empty = tmp_path / "empty"
    empty.write_bytes(b"")
    for text in (True, False):
        answers = {fid.identify(source, text=text) for source in
                   (b"", bytearray(), memoryview(b""), io.BytesIO(), empty, str(empty))}
        assert len(answers) == 1
