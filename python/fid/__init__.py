"""File-format identification.

fid tells what format a file is in from its content (and, where the content
leaves it open, its name): a 16-bit format ID, a display name, a media type,
and why.

    >>> import fid
    >>> result = fid.identify("report.pdf")
    >>> result.name, result.media_type
    ('PDF document', 'application/pdf')
    >>> fid.identify(b"%PDF-1.4 ...").id == result.id
    True

identify() takes a path, bytes-like data or a binary file object;
identify_many() identifies a list of paths on a pool of threads, with the
GIL released; formats() lists every format the library can answer.

Two flags choose what identification may answer:

text
    a file that no signature claims is looked at as text, and answered as
    TEXT (4022) when it reads as text; without it such a file is
    UNIDENTIFIED (1999).
extended
    the extended catalogue (current formats, IDs 6000 to 6999) is consulted
    too, where the library has it.

Errors are raised as in the standard library: OSError and its subclasses
(FileNotFoundError, PermissionError, IsADirectoryError, ...) with errno and
filename for a path that cannot be read, TypeError or ValueError for an
argument of the wrong kind or value.
"""

from __future__ import annotations

import io as _io
import os
from dataclasses import dataclass
from typing import BinaryIO, Iterable, List, Optional, Tuple, Union

from . import _fid

__all__ = [
    "Format",
    "Identification",
    "TEXT",
    "UNIDENTIFIED",
    "formats",
    "identify",
    "identify_many",
]

__version__ = "0.1.0"

#: The ID of a file that nothing claimed.
UNIDENTIFIED: int = _fid.UNIDENTIFIED
#: The ID of a file that nothing claimed but that reads as text.
TEXT: int = _fid.TEXT

# The library reads memory objects with a 32-bit size.
_MAX_BUFFER = 0xFFFFFFFF

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Source = Union[str, "os.PathLike[str]", "os.PathLike[bytes]", bytes, bytearray, memoryview, BinaryIO]


@dataclass(frozen=True, slots=True)
class Identification:
    """What identify() found, and why.

    id
        the format ID (UNIDENTIFIED, 1999, when nothing claimed the file;
        TEXT, 4022, when it was taken for plain text).
    name, media_type
        the format's display name and registered media type
        ("application/octet-stream" when it has none).
    basis
        what decided: "entry" (a signature-table entry's own format),
        "checker" (the checker routine an entry handed over to), "text"
        (the text heuristic, after no entry matched), "rule" (a rule of
        the extended catalogue) or "nothing".
    entry
        the deciding signature-table entry, counted from 1, or None.
    checker
        the name of the checker that decided ("FICheckHtml"), or None.
    rule
        the name of the rule of the extended catalogue that decided or
        refined the answer ("ZIP package: OOXML word"), or None.
    charset
        the character encoding of a text answer of the extended catalogue
        ("us-ascii", "utf-8", "utf-16le", ...), or None.
    entries_run
        how many signature-table entries were dealt with.
    """

    id: int
    name: str
    media_type: str
    basis: str
    entry: Optional[int] = None
    checker: Optional[str] = None
    rule: Optional[str] = None
    charset: Optional[str] = None
    entries_run: int = 0


@dataclass(frozen=True, slots=True)
class Format:
    """One format the library can answer.

    id, name, media_type
        as in an Identification.
    catalogue
        "classic" or "extended" (answered only with extended=True).
    family
        the kind of format: "documents", "graphics", "archives", ...
    extensions
        the file-name extensions it usually has, lower case, without dots.
    """

    id: int
    name: str
    media_type: str
    catalogue: Optional[str] = None
    family: Optional[str] = None
    extensions: Tuple[str, ...] = ()


def _result(raw: tuple) -> Identification:
    return Identification(*raw)


def _flags(text: bool, extended: bool) -> int:
    return (_fid.FLAG_TEXT if text else 0) | (_fid.FLAG_EXTENDED if extended else 0)


def _is_path(source: object) -> bool:
    return isinstance(source, (str, os.PathLike))


def _buffer_of(source: object) -> Optional[memoryview]:
    """A flat byte view of source if it has the buffer protocol, else None."""
    if isinstance(source, (str, os.PathLike)):
        return None
    try:
        view = memoryview(source)  # type: ignore[arg-type]
    except TypeError:
        return None
    if not view.c_contiguous:
        raise ValueError("identify() needs a C-contiguous buffer")
    if view.nbytes > _MAX_BUFFER:
        raise ValueError(f"identify() reads at most {_MAX_BUFFER} bytes from memory; pass a path or a file")
    return view.cast("B") if view.format != "B" or view.ndim != 1 else view


def _file_name(file: object) -> Optional[bytes]:
    """The file name a file object reports (its name attribute), as bytes."""
    name = getattr(file, "name", None)
    if isinstance(name, (str, bytes)):
        return os.fsencode(name)
    return None


def _identify_file(file: BinaryIO, flags: int) -> tuple:
    if isinstance(file, _io.TextIOBase):
        raise TypeError("identify() needs a binary file object, not a text one (open it with 'rb')")
    for method in ("read", "seek", "tell"):
        if not callable(getattr(file, method, None)):
            raise TypeError(f"identify() needs a file object with read(), seek() and tell(); "
                            f"{type(file).__name__} has no {method}()")
    start = file.tell()
    try:
        end = file.seek(0, os.SEEK_END)
        if end is None:  # some file-likes return nothing from seek
            end = file.tell()
        size = max(end - start, 0)
        return _fid.identify_file(file, start, size, _file_name(file), flags)
    finally:
        file.seek(start)


def identify(source: Source, *, text: bool = True, extended: bool = True) -> Identification:
    """Identify the format of source.

    source is one of:

    - a path: str or os.PathLike (a bytes path, from os.fsencode or
      os.scandir, goes through identify_many(), or os.fsdecode() first);
      the file is opened, read where identification asks and closed. Only
      regular files are read: a directory raises IsADirectoryError, and a
      FIFO, socket or device OSError (errno ENOTSUP) without being opened.
    - bytes-like data: bytes, bytearray, memoryview or any C-contiguous
      buffer (an mmap, an array), identified without a name.
    - a binary file object with read(), seek() and tell(): its content from
      the current position to the end, read piece by piece as
      identification asks (never copied whole); its position is restored
      afterwards, and its name attribute, if a path, is the file name the
      library is told. Exceptions raised by its methods propagate.

    text and extended choose what may be answered (see the module's help).
    The GIL is released while a path or data is identified.
    """
    flags = _flags(text, extended)
    if _is_path(source):
        path = os.fspath(source)
        return _result(_fid.identify_path(os.fsencode(path), flags, path))
    view = _buffer_of(source)
    if view is not None:
        with view:
            return _result(_fid.identify_buffer(view, flags))
    if hasattr(source, "read"):
        return _result(_identify_file(source, flags))  # type: ignore[arg-type]
    raise TypeError(f"identify() takes a path, bytes-like data or a binary file object, "
                    f"not {type(source).__name__}")


def _default_threads() -> int:
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def identify_many(paths: Iterable[PathLike], *, threads: Optional[int] = None, text: bool = True,
                  extended: bool = True, return_exceptions: bool = False) -> List[Union[Identification, OSError]]:
    """Identify every path of paths, on a pool of threads; answers in input order.

    paths is an iterable of str, bytes or os.PathLike paths. threads is the
    number of threads to identify on (default: the CPUs this process may
    run on); the GIL is released for the whole batch, so a few calls from
    Python threads run side by side too. The answers are those identify()
    gives for each path, whatever the number of threads.

    A path that cannot be identified raises its OSError, as identify() would,
    after the paths before it (no path after it is started); with
    return_exceptions=True the exception takes the path's place in the list
    instead and every path is identified (as with asyncio.gather).
    """
    if threads is None:
        threads = _default_threads()
    elif isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError(f"threads must be an int or None, not {type(threads).__name__}")
    elif threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("identify_many() takes an iterable of paths, not a single path; use identify()")
    filenames = [os.fspath(path) for path in paths]
    encoded = [os.fsencode(path) for path in filenames]
    raw = _fid.identify_paths(encoded, filenames, _flags(text, extended), threads, return_exceptions)
    return [item if isinstance(item, BaseException) else _result(item) for item in raw]


def formats() -> List[Format]:
    """Every format of both catalogues, by ID."""
    return [Format(*row) for row in _fid.formats()]
