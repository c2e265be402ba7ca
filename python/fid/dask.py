"""Identification of many paths across a Dask cluster.

Each partition of paths becomes one identify_many() call on whichever worker
runs it, so a worker identifies its share on its own threads with the GIL
released. The workers must see the files under the same paths (one machine,
or a shared file system) and have fid installed.

    >>> import dask.bag as db
    >>> from distributed import Client
    >>> import fid.dask
    >>> client = Client()                      # or Client("scheduler:8786")
    >>> paths = db.from_sequence(all_paths, npartitions=64)
    >>> results = fid.dask.identify_bag(paths).compute()

identify_bag() keeps the bag's order; a path that cannot be identified is
its OSError in the result, not a failed task (as identify_many() with
return_exceptions=True). identify_frame() adds the answer's columns to a
Dask DataFrame that has a column of paths.
"""

from __future__ import annotations

from typing import Any, Iterable, List, Optional, Union

import fid

__all__ = ["identify_bag", "identify_frame", "identify_partition", "FRAME_COLUMNS"]

#: The columns identify_frame() adds, in order, and their dtypes.
FRAME_COLUMNS = {
    "id": "int64",
    "name": "object",
    "media_type": "object",
    "basis": "object",
    "error": "object",
}


def identify_partition(paths: Iterable[Any], threads: Optional[int] = None, text: bool = True,
                       extended: bool = True) -> List[Union[fid.Identification, OSError]]:
    """One partition's answers: identify_many() with return_exceptions=True."""
    return fid.identify_many(list(paths), threads=threads, text=text, extended=extended, return_exceptions=True)


def identify_bag(paths: "dask.bag.Bag", *, threads: Optional[int] = None, text: bool = True,
                 extended: bool = True) -> "dask.bag.Bag":
    """A bag of the answers for a bag of paths, partition for partition.

    Each item is an fid.Identification, or the OSError that its path
    raised. threads is the number of threads per partition (default: the
    worker's CPUs).
    """
    return paths.map_partitions(identify_partition, threads=threads, text=text, extended=extended)


def _row(answer: Union[fid.Identification, BaseException]) -> tuple:
    if isinstance(answer, BaseException):
        return (-1, None, None, None, str(answer))
    return (answer.id, answer.name, answer.media_type, answer.basis, None)


def _with_answers(frame: Any, rows: List[tuple]) -> Any:
    out = frame.copy()
    for i, name in enumerate(FRAME_COLUMNS):
        out[name] = [row[i] for row in rows]
    return out.astype(FRAME_COLUMNS)


def _frame_partition(frame: Any, column: str, threads: Optional[int], text: bool, extended: bool) -> Any:
    answers = identify_partition(frame[column].tolist(), threads, text, extended)
    return _with_answers(frame, [_row(answer) for answer in answers])


def identify_frame(frame: "dask.dataframe.DataFrame", column: str = "path", *, threads: Optional[int] = None,
                   text: bool = True, extended: bool = True) -> "dask.dataframe.DataFrame":
    """frame with the columns of FRAME_COLUMNS added for the paths in column.

    A path that cannot be identified has id -1, its error message in
    "error" and None in the other added columns.
    """
    meta = _with_answers(frame._meta, [])
    return frame.map_partitions(_frame_partition, column, threads, text, extended, meta=meta)
