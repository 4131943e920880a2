"""vorn.KeptIndex: built, changed and linked against as the vorn index
commands do, its links those of vorn.link against the live records; a
refused change leaves the index as it was and the process free to change
it again; vorn.dask.link links against the configuration's kept index."""

import copy
from pathlib import Path

import dask.dataframe as dd
import pandas as pd
import pytest

import vorn
import vorn.dask

from dedupe_example import dedupe_dict, dedupe_records
from test_link import example_dict, read_example


@pytest.fixture(scope="module")
def frames() -> tuple:
    return read_example("input.csv"), read_example("reference.csv")


def kept_config(tmp_path: Path) -> dict:
    config = example_dict()
    config["index"] = str(tmp_path / "kept")
    return config


def plain(links: pd.DataFrame) -> pd.DataFrame:
    links = links.reset_index(drop=True)
    links.attrs = {}
    return links


def test_links_after_adds_removes_and_replacements_are_those_of_the_live_records(frames: tuple,
                                                                                tmp_path: Path) -> None:
    input, reference = frames
    with vorn.KeptIndex.build(kept_config(tmp_path), reference.iloc[:1000]) as kept:
        assert kept.add(reference.iloc[1000:1200]) == {"records": 200, "added": 200, "replaced": 0}
        gone = list(reference["customer_no"].iloc[3:1200:7])
        assert kept.remove(gone) == len(gone)
        live = reference.iloc[:1200][~reference["customer_no"].iloc[:1200].isin(gone)]
        again = reference.iloc[[0, 3]]  # a live record replaced, a removed one back as new
        assert kept.add(again, replace=True) == {"records": 2, "added": 2, "replaced": 1}
        live = pd.concat([live.iloc[1:], again])
        stats = kept.stats()
        assert (stats["live"], stats["removed"]) == (len(live), len(gone) + 1)
        assert list(stats["blocks"]) == ["NAMEYEAR", "ZIPHOUSE", "BIRTH", "NAMEZIP"]
        assert stats["files"]["reference.vrr"] > 0
        for explain in (False, True):
            pd.testing.assert_frame_equal(plain(kept.link(input, explain=explain)),
                                          plain(vorn.link(input, live, example_dict(), explain=explain)))


def test_a_refused_change_leaves_the_index_as_it_was_and_free_to_change(frames: tuple, tmp_path: Path) -> None:
    reference = frames[1]
    kept = vorn.KeptIndex.build(kept_config(tmp_path), reference.iloc[:100])
    records = tmp_path / "kept" / "reference.vrr"
    before = records.read_bytes()
    with pytest.raises(vorn.LinkError, match=r"the id C-[0-9]+ is in the kept index already; give replace=True "
                                             r"to replace its record, or remove it first \(KeptIndex.remove\)"):
        kept.add(reference.iloc[[500, 5]])
    with pytest.raises(vorn.LinkError, match="the id NO-SUCH-ID is not in the kept index"):
        kept.remove([reference["customer_no"].iloc[1], "NO-SUCH-ID"])
    assert records.read_bytes() == before
    assert not (tmp_path / "kept" / "reference.vrl").exists()
    assert kept.add(reference.iloc[[500]])["added"] == 1
    assert kept.remove([reference["customer_no"].iloc[1]]) == 1
    assert (kept.stats()["live"], kept.stats()["removed"]) == (100, 1)
    kept.close()
    with pytest.raises(vorn.ClosedHandleError):
        kept.stats()


# A few records go to the change log; many compact it into the records beside.
@pytest.mark.parametrize("blocked, added", [("reference.vrl", [500]), ("reference.vrr-new", list(range(500, 600)))])
def test_a_change_that_fails_in_its_commit_leaves_nothing_open(frames: tuple, tmp_path: Path, blocked: str,
                                                               added: list) -> None:
    reference = frames[1]
    kept = vorn.KeptIndex.build(kept_config(tmp_path), reference.iloc[:100])
    blocker = tmp_path / "kept" / blocked
    blocker.mkdir()
    (blocker / "file").write_text("the records cannot be written")
    with pytest.raises(vorn.LinkError, match=blocked + ": cannot"):
        kept.add(reference.iloc[added])
    (blocker / "file").unlink()
    blocker.rmdir()
    assert kept.add(reference.iloc[[500, 501]])["added"] == 2
    assert kept.remove([reference["customer_no"].iloc[500]]) == 1
    assert kept.stats()["live"] == 101


def test_open_refuses_a_folder_without_a_kept_index_and_another_configuration(frames: tuple,
                                                                              tmp_path: Path) -> None:
    config = kept_config(tmp_path)
    with pytest.raises(vorn.LinkError, match="no kept index is there yet"):
        vorn.KeptIndex.open(config)
    vorn.KeptIndex.build(config, frames[1].iloc[:50]).close()
    assert vorn.KeptIndex.open(config).stats()["live"] == 50
    assert vorn.Index.open(config).stats()["live"] == 50
    other = copy.deepcopy(config)
    other["block"][0]["type"] = "S"
    with pytest.raises(vorn.LinkError, match="built under another configuration"):
        vorn.KeptIndex.open(other)


def test_dask_link_uses_the_kept_index_of_the_configuration(frames: tuple, tmp_path: Path) -> None:
    input, reference = frames
    config = kept_config(tmp_path)
    vorn.KeptIndex.build(config, reference).close()
    links = vorn.dask.link(dd.from_pandas(input, npartitions=3), None, config)
    pd.testing.assert_frame_equal(plain(links.compute(scheduler="synchronous")),
                                  plain(vorn.link(input, reference, example_dict())))
    with pytest.raises(ValueError, match="keeps its reference"):
        vorn.dask.link(dd.from_pandas(input, npartitions=3), reference, config)


def pair_set(pairs: pd.DataFrame) -> set:
    return {tuple(sorted(pair)) for pair in zip(pairs["id_1"], pairs["id_2"])}


def cluster_sets(clusters: pd.DataFrame) -> set:
    return {frozenset(ids) for _, ids in clusters.groupby("cluster")["id"]}


def test_dedupe_mode_links_new_records_as_one_dedupe_of_kept_and_new(tmp_path: Path) -> None:
    records = dedupe_records()
    config = dedupe_dict(max_block=12, index=str(tmp_path / "kept"))
    plain_config = {key: value for key, value in config.items() if key != "index"}
    with vorn.KeptIndex.build(config, records.iloc[:1800]) as kept:
        found = kept.link(records.iloc[1800:2200])
        assert isinstance(found, vorn.KeptDedupe) and found.counts == {"records": 400, "added": 400, "replaced": 0}
        assert kept.remove(list(records["id"].iloc[5:1800:11])) == len(range(5, 1800, 11))
        again = kept.link(records.iloc[[0, 2200, 2201]], replace=True)
        assert again.counts["replaced"] == 1
        live = records.iloc[:2202].drop(index=list(range(5, 1800, 11)) + [0, 2200, 2201])
        live = pd.concat([live, records.iloc[[0, 2200, 2201]]])
        pairs, clusters = vorn.dedupe(live, plain_config, clusters=True)
        assert cluster_sets(again.clusters) == cluster_sets(clusters)
        new_ids = set(records["id"].iloc[[0, 2200, 2201]])
        with_new = pairs[pairs["id_1"].isin(new_ids) | pairs["id_2"].isin(new_ids)]
        pd.testing.assert_frame_equal(plain(again.pairs.sort_values(["id_1", "id_2"])),
                                      plain(with_new.sort_values(["id_1", "id_2"])))
        assert pair_set(again.pairs) and pair_set(found.pairs)
