"""The compiled part of fid; use the fid package, which checks the arguments."""

from typing import Any, BinaryIO, List, Optional, Sequence, Tuple, Union

FLAG_TEXT: int
FLAG_EXTENDED: int
UNIDENTIFIED: int
TEXT: int

# (id, name, media_type, basis, entry, checker, rule, charset, entries_run)
_Answer = Tuple[int, str, str, str, Optional[int], Optional[str], Optional[str], Optional[str], int]

def identify_path(path: bytes, flags: int, filename: Any) -> _Answer: ...
def identify_buffer(data: Union[bytes, bytearray, memoryview], flags: int) -> _Answer: ...
def identify_file(file: BinaryIO, start: int, size: int, name: Optional[bytes], flags: int) -> _Answer: ...
def identify_paths(paths: List[bytes], filenames: Sequence[Any], flags: int, threads: int,
                   return_exceptions: bool) -> List[Union[_Answer, BaseException]]: ...
def formats() -> List[Tuple[int, str, str, Optional[str], Optional[str], Tuple[str, ...]]]: ...
