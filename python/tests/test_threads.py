"""Identification on many threads: identify_many's pool, and Python threads
that call into fid at the same time, each with its own flags."""

import io
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import fid
from conftest import FLAG_SETTINGS

ROUNDS = 4


@pytest.mark.parametrize("threads", [1, 2, 8, 64])
def test_identify_many_on_any_number_of_threads_is_the_serial_run(corpus, threads):
    paths = [path for path, _ in corpus] * ROUNDS
    serial = [fid.identify(path) for path in paths]
    assert fid.identify_many(paths, threads=threads) == serial


def _run_together(jobs):
    """Runs every job on its own thread, started at the same moment; their results."""
    start = threading.Barrier(len(jobs))

    def run(job):
        start.wait()
        return job()

    with ThreadPoolExecutor(len(jobs)) as pool:
        return list(pool.map(run, jobs))


# Plain words: text and UNIDENTIFIED (1999) depending on the text flag.
WORDS = b"Nothing but words, in a line of their own.\n" * 20


def test_calls_on_different_threads_each_get_their_own_flags(corpus):
    sources = [WORDS] + [Path(path).read_bytes() for path, _ in corpus[::7]]
    expected = {flags: [fid.identify(s, text=flags[0], extended=flags[1]) for s in sources]
                for flags in FLAG_SETTINGS}

    def job(flags):
        def identify_over_and_over():
            return [[fid.identify(s, text=flags[0], extended=flags[1]) for s in sources] for _ in range(50)]
        return identify_over_and_over

    settings = FLAG_SETTINGS * 2
    for flags, rounds in zip(settings, _run_together([job(flags) for flags in settings])):
        assert all(answers == expected[flags] for answers in rounds), flags


def test_batches_on_different_threads_each_get_their_own_flags(tmp_path, corpus):
    words = tmp_path / "words"
    words.write_bytes(WORDS)
    paths = [str(words)] * 200 + [path for path, _ in corpus]
    expected = {flags: fid.identify_many(paths, text=flags[0], extended=flags[1], threads=1)
                for flags in FLAG_SETTINGS}
    assert expected[(True, False)][0].id == fid.TEXT and expected[(False, False)][0].id == fid.UNIDENTIFIED

    jobs = [lambda flags=flags: fid.identify_many(paths, text=flags[0], extended=flags[1], threads=3)
            for flags in FLAG_SETTINGS * 2]
    for flags, answers in zip(FLAG_SETTINGS * 2, _run_together(jobs)):
        assert answers == expected[flags], flags


def test_file_objects_on_many_threads(corpus):
    contents = [Path(path).read_bytes() for path, _ in corpus]
    expected = [fid.identify(data) for data in contents]

    def job():
        return [fid.identify(io.BytesIO(data)) for data in contents]

    assert all(answers == expected for answers in _run_together([job] * 6))
