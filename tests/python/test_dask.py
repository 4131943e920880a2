"""vorn.dask.link: the reference kept once in a folder, the input's
partitions linked on the workers against it, the same links as vorn.link;
a kept reference that is damaged or was built under another configuration
is refused."""

from pathlib import Path

import dask.dataframe as dd
import pandas as pd
import pytest

import vorn
import vorn.dask

from test_link import CONFIG, example_dict, read_example


@pytest.fixture(scope="module")
def frames() -> tuple:
    return read_example("input.csv"), read_example("reference.csv")


def computed(links: dd.DataFrame, **options: object) -> pd.DataFrame:
    frame = links.compute(**options).reset_index(drop=True)
    frame.attrs = {}
    return frame


def expected_links(frames: tuple, config: object, **options: bool) -> pd.DataFrame:
    links = vorn.link(*frames, config, **options)
    links.attrs = {}
    return links


@pytest.mark.parametrize("options", [{}, {"explain": True}])
def test_partitions_on_the_synchronous_scheduler_link_as_one_frame(frames: tuple, tmp_path: Path,
                                                                   options: dict) -> None:
    links = vorn.dask.link(dd.from_pandas(frames[0], npartitions=3), frames[1], CONFIG, folder=tmp_path, **options)
    assert links.npartitions == 3
    pd.testing.assert_frame_equal(computed(links, scheduler="synchronous"), expected_links(frames, CONFIG, **options))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["reference.lock", "reference.vix", "reference.vrr",
                                                          "reference.xrf"]


def test_records_without_ids_are_numbered_across_partitions(frames: tuple, tmp_path: Path) -> None:
    config = example_dict()
    del config["input"]["id"]
    links = vorn.dask.link(dd.from_pandas(frames[0], npartitions=4), dd.from_pandas(frames[1], npartitions=2),
                           config, folder=tmp_path)
    got = computed(links, scheduler="synchronous")
    assert got["input_id"].iloc[-1] == str(len(frames[0]))
    pd.testing.assert_frame_equal(got, expected_links(frames, config))


def test_two_worker_processes_link_as_one_frame(frames: tuple, tmp_path: Path) -> None:
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        links = vorn.dask.link(dd.from_pandas(frames[0], npartitions=4), frames[1], CONFIG, client, folder=tmp_path)
        got = computed(links)
        workers = client.run(lambda: __import__("os").getpid())
    assert len(set(workers.values())) == 2
    pd.testing.assert_frame_equal(got, expected_links(frames, CONFIG))


def test_a_damaged_kept_reference_is_refused(frames: tuple, tmp_path: Path) -> None:
    vorn.dask.link(dd.from_pandas(frames[0], npartitions=1), frames[1], CONFIG, folder=tmp_path)
    records = tmp_path / "reference.vrr"
    data = bytearray(records.read_bytes())
    from vorn.dask import _link_partition
    source = (CONFIG.read_text(), str(CONFIG), {"input": "", "reference": ""})
    for damage in ("flip", "cut"):
        broken = bytearray(data)
        if damage == "flip":
            broken[len(broken) // 2] ^= 0x20
        else:
            del broken[len(broken) // 2:]
        records.write_bytes(bytes(broken))
        with pytest.raises(vorn.LinkError, match="reference.vrr: the kept reference records are damaged"):
            _link_partition(frames[0].head(3), 1, source, str(tmp_path), False, False)


def test_a_reference_kept_under_another_configuration_is_refused(frames: tuple, tmp_path: Path) -> None:
    from vorn._config import to_toml
    from vorn.dask import _link_partition
    vorn.dask.link(dd.from_pandas(frames[0], npartitions=1), frames[1], example_dict(), folder=tmp_path)
    other = example_dict()
    other["block"][0]["key"] = ["name.LN"]
    source = (to_toml(other), "other", {"input": "", "reference": ""})
    with pytest.raises(vorn.LinkError, match="built under another configuration"):
        _link_partition(frames[0].head(3), 1, source, str(tmp_path), False, False)
