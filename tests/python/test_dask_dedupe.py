"""vorn.dask.dedupe and vorn.dask.train: the records kept once in a folder,
each partition paired on a worker against the whole index, each pair kept
once as vorn.dedupe keeps it, on the synchronous scheduler and on two
worker processes; training on Dask frames as on their pandas rows."""

from pathlib import Path

import dask.dataframe as dd
import pandas as pd
import pytest

import vorn
import vorn.dask

from dedupe_example import dedupe_dict, dedupe_records
from test_link import example_dict, read_example


@pytest.fixture(scope="module")
def records() -> pd.DataFrame:
    return dedupe_records()


def computed(pairs: dd.DataFrame, **options: object) -> pd.DataFrame:
    frame = pairs.compute(**options).reset_index(drop=True)
    frame.attrs = {}
    return frame


def expected_pairs(records: pd.DataFrame, config: object, **options: bool) -> pd.DataFrame:
    pairs = vorn.dedupe(records, config, clusters=False, **options)
    pairs.attrs = {}
    return pairs


@pytest.mark.parametrize("partitions,options", [(1, {}), (3, {}), (7, {"explain": True})])
def test_partitions_pair_as_one_frame(records: pd.DataFrame, tmp_path: Path, partitions: int, options: dict) -> None:
    pairs = vorn.dask.dedupe(dd.from_pandas(records, npartitions=partitions), dedupe_dict(), folder=tmp_path,
                             **options)
    assert pairs.npartitions == partitions
    pd.testing.assert_frame_equal(computed(pairs, scheduler="synchronous"), expected_pairs(records, dedupe_dict(),
                                                                                          **options))


def test_pairs_across_partitions_are_kept_once_with_the_earlier_finder_as_case(records: pd.DataFrame,
                                                                              tmp_path: Path) -> None:
    """The input records are the first 1,000 and the reference records the
    rest: with two partitions split there, every true pair crosses them,
    and most are found from both sides."""
    frame = dd.concat([dd.from_pandas(records.iloc[:1000], npartitions=1),
                       dd.from_pandas(records.iloc[1000:], npartitions=1)])
    pairs = computed(vorn.dask.dedupe(frame, dedupe_dict(), folder=tmp_path), scheduler="synchronous")
    pd.testing.assert_frame_equal(pairs, expected_pairs(records, dedupe_dict()))
    unordered = {frozenset(pair) for pair in zip(pairs["id_1"], pairs["id_2"])}
    assert len(unordered) == len(pairs)
    crossing = pairs["id_1"].str.startswith("R-") & pairs["id_2"].str.startswith("C-")
    assert crossing.sum() > 600


def test_a_fuzzy_key_found_from_one_side_only_is_kept(tmp_path: Path) -> None:
    """Cut at one record per query, each record's query keeps its first
    find, an earlier record most often: most pairs are kept only by the
    later record's query, and must be scored by the later record's
    partition, once."""
    config = dedupe_dict()
    config["max_candidates"] = 1
    records = dedupe_records()
    for partitions in (2, 5):
        pairs = vorn.dask.dedupe(dd.from_pandas(records, npartitions=partitions), config, folder=tmp_path)
        pd.testing.assert_frame_equal(computed(pairs, scheduler="synchronous"), expected_pairs(records, config))


@pytest.mark.parametrize("top", [{"max_block": 2}, {"max_block": 2, "max_candidates": 1}])
def test_partitions_pair_as_one_frame_with_max_block(records: pd.DataFrame, tmp_path: Path, top: dict) -> None:
    """With max_block each key is queried apart and a key's larger blocks
    are skipped: a query asked again for an earlier partition's record
    finds what it found at that record's turn."""
    config = dedupe_dict(**top)
    expected = expected_pairs(records, config)
    assert 0 < len(expected) < len(expected_pairs(records, dedupe_dict()))
    pairs = vorn.dask.dedupe(dd.from_pandas(records, npartitions=4), config, folder=tmp_path)
    pd.testing.assert_frame_equal(computed(pairs, scheduler="synchronous"), expected)


def test_two_worker_processes_pair_as_one_frame(records: pd.DataFrame, tmp_path: Path) -> None:
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        pairs = vorn.dask.dedupe(dd.from_pandas(records, npartitions=4), dedupe_dict(), client, folder=tmp_path)
        got = computed(pairs)
        trained = vorn.dask.train(dd.from_pandas(read_example("input.csv"), npartitions=3),
                                  dd.from_pandas(read_example("reference.csv"), npartitions=2), example_dict(), client,
                                  pairs=3000)
        workers = client.run(lambda: __import__("os").getpid())
    assert len(set(workers.values())) == 2
    pd.testing.assert_frame_equal(got, expected_pairs(records, dedupe_dict()))
    assert trained.text == vorn.train(read_example("input.csv"), read_example("reference.csv"), example_dict(),
                                      pairs=3000).text


def test_training_dask_frames_is_training_their_rows() -> None:
    input, reference = read_example("input.csv"), read_example("reference.csv")
    expected = vorn.train(input, reference, example_dict(), pairs=3000, seed=11)
    for partitions in (1, 4):
        trained = vorn.dask.train(dd.from_pandas(input, npartitions=partitions), reference, example_dict(),
                                  pairs=3000, seed=11)
        assert (trained.text, trained.report) == (expected.text, expected.report)


def test_a_link_configuration_is_refused(records: pd.DataFrame, tmp_path: Path) -> None:
    with pytest.raises(vorn.LinkError, match="in link mode"):
        vorn.dask.dedupe(dd.from_pandas(records, npartitions=2), example_dict(), folder=tmp_path)
    with pytest.raises(TypeError, match="Dask DataFrame"):
        vorn.dask.dedupe(records, dedupe_dict(), folder=tmp_path)
