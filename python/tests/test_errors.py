"""Paths that cannot be identified raise the OSError the system gives for
them, with errno and filename, from identify() and identify_many() alike;
bad arguments raise TypeError or ValueError."""

import errno
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import fid


@pytest.fixture
def places(tmp_path):
    """name -> a path of that kind under tmp_path."""
    regular = tmp_path / "regular.txt"
    regular.write_text("some text\n")
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    dangling = tmp_path / "dangling"
    dangling.symlink_to(tmp_path / "gone")
    return {
        "regular": regular,
        "missing": tmp_path / "missing",
        "dangling link": dangling,
        "directory": tmp_path,
        "under a file": regular / "child",
        "fifo": fifo,  # never opened: a FIFO without a writer would block
        "device": Path(os.devnull),
        "too long": tmp_path / ("x" * 5000),
    }


FAILURES = [
    ("missing", FileNotFoundError, errno.ENOENT),
    ("dangling link", FileNotFoundError, errno.ENOENT),
    ("directory", IsADirectoryError, errno.EISDIR),
    ("under a file", NotADirectoryError, errno.ENOTDIR),
    ("fifo", OSError, errno.ENOTSUP),
    ("device", OSError, errno.ENOTSUP),
    ("too long", OSError, errno.ENAMETOOLONG),
]


class BytesPathLike:
    def __init__(self, path):
        self._path = os.fsencode(path)

    def __fspath__(self):
        return self._path


CALLS = {
    "identify": fid.identify,
    "identify_many": lambda path: fid.identify_many([path])[0],
}
PATH_TYPES = {"str": str, "Path": Path, "bytes os.PathLike": BytesPathLike}


@pytest.mark.parametrize("call", CALLS)
@pytest.mark.parametrize("as_type", PATH_TYPES)
@pytest.mark.parametrize("place,error,code", FAILURES)
def test_a_path_that_cannot_be_read_raises_the_systems_error(places, place, error, code, as_type, call):
    path = PATH_TYPES[as_type](places[place])
    with pytest.raises(error) as raised:
        CALLS[call](path)
    assert type(raised.value) is error
    assert raised.value.errno == code
    assert raised.value.filename == os.fspath(path)


def test_an_unreadable_file_raises_permission_error(tmp_path):
    secret = tmp_path / "secret"
    secret.write_text("hidden\n")
    secret.chmod(0)
    if os.geteuid() != 0:
        with pytest.raises(PermissionError) as raised:
            fid.identify(secret)
        assert (raised.value.errno, raised.value.filename) == (errno.EACCES, str(secret))
        return
    # root reads anything; a child without the capabilities that let it does not.
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        pytest.skip("running as root without setpriv to drop the file-access capabilities")
    child = ("import fid, sys\ntry:\n    fid.identify(sys.argv[1])\nexcept OSError as e:\n"
             "    print(type(e).__name__, e.errno, e.filename)\n")
    run = subprocess.run([setpriv, "--bounding-set=-dac_override,-dac_read_search", sys.executable, "-c", child,
                          str(secret)], capture_output=True, text=True, check=True)
    assert run.stdout.split() == ["PermissionError", str(errno.EACCES), str(secret)]


def test_identify_many_raises_the_first_failure_in_input_order(places):
    paths = [places["regular"], places["directory"], places["missing"], places["regular"]]
    for threads in (1, 4):
        with pytest.raises(IsADirectoryError) as raised:
            fid.identify_many(paths, threads=threads)
        assert raised.value.filename == str(places["directory"])


def test_identify_many_can_return_each_failure_in_its_place(places):
    paths = [places[name] for name in ("regular", "missing", "directory", "fifo", "regular")]
    results = fid.identify_many(paths, return_exceptions=True, threads=3)
    assert [type(r) for r in results] == [fid.Identification, FileNotFoundError, IsADirectoryError, OSError,
                                          fid.Identification]
    assert results[0] == results[4] == fid.identify(places["regular"])
    assert [r.filename for r in results[1:4]] == [str(p) for p in paths[1:4]]


def test_undecodable_bytes_paths_are_identified(tmp_path):
    raw = os.fsencode(tmp_path) + b"/\xff\xfe.txt"
    with open(raw, "wb") as file:
        file.write(b"plain words\n")
    [result] = fid.identify_many([raw])
    assert result == fid.identify(os.fsdecode(raw))
    with pytest.raises(FileNotFoundError) as raised:
        fid.identify_many([raw + b"-missing"])
    assert raised.value.filename == raw + b"-missing"


@pytest.mark.parametrize("call,error", [
    (lambda: fid.identify_many("one/path"), TypeError),
    (lambda: fid.identify_many(b"one/path"), TypeError),
    (lambda: fid.identify_many([3]), TypeError),
    (lambda: fid.identify_many([None]), TypeError),
    (lambda: fid.identify_many(["a\0b"]), ValueError),
    (lambda: fid.identify_many(["a"], threads=0), ValueError),
    (lambda: fid.identify_many(["a"], threads="2"), TypeError),
    (lambda: fid.identify_many(["a"], threads=2.0), TypeError),
    (lambda: fid.identify_many(["a"], threads=True), TypeError),
    (lambda: fid.identify(b"x", "text"), TypeError),
])
def test_bad_arguments_are_refused(call, error):
    with pytest.raises(error):
        call()


def test_no_paths_give_no_answers():
    assert fid.identify_many([]) == []
    assert fid.identify_many(iter([])) == []
