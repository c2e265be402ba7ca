"""fid.dask on a real distributed cluster: a scheduler and worker processes
of their own, as on many machines, giving the serial run's answers."""

import os

import pytest

import fid

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import dask.bag  # noqa: E402

import fid.dask  # noqa: E402

PARTITIONS = 5


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        yield client


def _same(a, b):
    """Answers compare as values; errors by kind, errno and filename."""
    if isinstance(a, BaseException) or isinstance(b, BaseException):
        return type(a) is type(b) and (a.errno, a.filename) == (b.errno, b.filename)
    return a == b


def test_workers_are_processes_of_their_own(client):
    pids = set(client.run(os.getpid).values())
    assert len(pids) == 2 and os.getpid() not in pids


def test_a_bag_of_paths_gives_the_serial_answers(client, corpus, tmp_path):
    paths = [path for path, _ in corpus] + [str(tmp_path / "missing"), str(tmp_path)]
    serial = fid.identify_many(paths, return_exceptions=True, threads=1)
    bag = dask.bag.from_sequence(paths, npartitions=PARTITIONS)
    results = fid.dask.identify_bag(bag, threads=2).compute()
    assert len(results) == len(serial)
    assert all(_same(a, b) for a, b in zip(results, serial))


@pytest.mark.parametrize("text,extended", [(True, True), (False, False)])
def test_flags_reach_the_workers(client, corpus, text, extended):
    paths = [path for path, _ in corpus]
    serial = fid.identify_many(paths, text=text, extended=extended)
    bag = dask.bag.from_sequence(paths, npartitions=PARTITIONS)
    assert fid.dask.identify_bag(bag, text=text, extended=extended).compute() == serial


def test_a_dataframe_of_paths_gains_the_answers(client, corpus, tmp_path):
    pandas = pytest.importorskip("pandas")
    dask_frame = pytest.importorskip("dask.dataframe")
    paths = [path for path, _ in corpus] + [str(tmp_path / "missing")]
    frame = pandas.DataFrame({"path": paths, "n": range(len(paths))})
    result = fid.dask.identify_frame(dask_frame.from_pandas(frame, npartitions=PARTITIONS)).compute()
    serial = fid.identify_many(paths, return_exceptions=True)
    assert list(result["path"]) == paths and list(result["n"]) == list(range(len(paths)))
    assert list(result["id"]) == [-1 if isinstance(a, OSError) else a.id for a in serial]
    assert list(result["media_type"][:-1]) == [a.media_type for a in serial[:-1]]
    assert result["error"].iloc[-1] == str(serial[-1]) and result["error"][:-1].isna().all()
