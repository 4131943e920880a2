"""vorn.dedupe: the same pairs and clusters as the command in dedupe mode,
the clusters of vorn.link with its file column, one-to-one links as the
configuration says, and configurations of the wrong mode refused."""

from pathlib import Path

import dask.dataframe as dd
import pandas as pd
import pytest

import vorn
import vorn.dask

from dedupe_example import as_written, dedupe_dict, dedupe_records, read_csv, run_command, write_example
from test_link import CONFIG, command_links, example_dict, read_example
from test_link import as_written as links_as_written


@pytest.fixture(scope="module")
def frames() -> tuple:
    return read_example("input.csv"), read_example("reference.csv")


@pytest.mark.parametrize("explain", [False, True])
def test_pairs_and_clusters_are_the_commands(tmp_path: Path, explain: bool) -> None:
    config = write_example(tmp_path, clusters="clusters.csv")
    run_command("link", str(config), "-o", str(tmp_path / "pairs.csv"), "-q", *(["--explain"] if explain else []))
    pairs, clusters = vorn.dedupe(dedupe_records(), config, explain=explain)
    pd.testing.assert_frame_equal(as_written(pairs), read_csv(tmp_path / "pairs.csv"))
    pd.testing.assert_frame_equal(as_written(clusters), read_csv(tmp_path / "clusters.csv"))
    assert list(pairs.columns[:4]) == ["id_1", "id_2", "weight", "status"]
    assert str(pairs["weight"].dtype) == "Int64" and clusters["size"].dtype == "int64"
    counts = pairs.attrs["counts"]
    assert counts["records"] == 2500 and counts["links"] == len(pairs) and 0 < counts["true_links"] <= len(pairs)


def test_clusters_are_given_as_asked(tmp_path: Path) -> None:
    records = dedupe_records()
    pairs = vorn.dedupe(records, dedupe_dict())
    assert isinstance(pairs, pd.DataFrame) and len(pairs) > 600
    pairs_too, clusters = vorn.dedupe(records, dedupe_dict(), clusters=True)
    pd.testing.assert_frame_equal(pairs, pairs_too)
    assert len(clusters) == len(records) and (clusters.groupby("cluster")["size"].first() ==
                                              clusters.groupby("cluster").size()).all()
    assert isinstance(vorn.dedupe(records, dedupe_dict(clusters="c.csv"), clusters=False), pd.DataFrame)
    assert not (tmp_path / "c.csv").exists()


def test_records_from_a_path_pair_as_the_frame(tmp_path: Path) -> None:
    config = write_example(tmp_path)
    pd.testing.assert_frame_equal(vorn.dedupe(tmp_path / "records.csv", config), vorn.dedupe(dedupe_records(), config))


def test_link_clusters_are_the_commands(tmp_path: Path, frames: tuple) -> None:
    config = example_dict()
    config["clusters"] = str(tmp_path / "clusters.csv")
    written = tmp_path / "link.toml"
    from vorn._config import to_toml
    text = CONFIG.read_text().replace('output = "work/links.csv"', f'clusters = "{tmp_path / "clusters.csv"}"')
    text = text.replace('file = "input.csv"', f'file = "{CONFIG.parent / "input.csv"}"')
    text = text.replace('file = "reference.csv"', f'file = "{CONFIG.parent / "reference.csv"}"')
    written.write_text(text.replace('truth = "truth.csv"', f'truth = "{CONFIG.parent / "truth.csv"}"'))
    run_command("link", str(written), "-o", str(tmp_path / "links.csv"), "-q")
    links, clusters = vorn.link(*frames, written)
    assert list(clusters.columns) == ["file", "id", "cluster", "size"]
    pd.testing.assert_frame_equal(as_written(clusters), read_csv(tmp_path / "clusters.csv"))
    pd.testing.assert_frame_equal(links, vorn.link(*frames, to_toml(config), clusters=False))


def test_one_to_one_links_are_the_commands(tmp_path: Path, frames: tuple) -> None:
    """Two input records that both link best to one reference record: the
    command keeps one link of each record, and so must the package."""
    input = pd.concat([frames[0], frames[0].head(40).assign(record_id=lambda f: f["record_id"] + "-again")],
                      ignore_index=True)
    input.to_csv(tmp_path / "input.csv", index=False)
    text = CONFIG.read_text().replace('file = "input.csv"', f'file = "{tmp_path / "input.csv"}"')
    text = text.replace('file = "reference.csv"', f'file = "{CONFIG.parent / "reference.csv"}"')
    text = text.replace('truth = "truth.csv"', f'truth = "{CONFIG.parent / "truth.csv"}"\none_to_one = true')
    config = tmp_path / "one.toml"
    config.write_text(text)
    run_command("link", str(config), "-o", str(tmp_path / "links.csv"), "-q")
    links = vorn.link(input, frames[1], config)
    pd.testing.assert_frame_equal(links_as_written(links), read_csv(tmp_path / "links.csv"))
    linked = links[links["status"] == "link"]
    assert linked["reference_id"].is_unique and len(linked) > 0
    assert len(linked) < len(vorn.link(input, frames[1], example_dict()).query("status == 'link'"))
    with pytest.raises(vorn.LinkError, match="one_to_one needs every input record in one run"):
        vorn.dask.link(dd.from_pandas(input, npartitions=2), frames[1], config, folder=tmp_path / "kept").compute(
            scheduler="synchronous")


def test_a_configuration_of_the_other_mode_is_refused(frames: tuple) -> None:
    with pytest.raises(vorn.LinkError, match="in link mode.*vorn.link"):
        vorn.dedupe(frames[0], CONFIG)
    with pytest.raises(vorn.LinkError, match="in dedupe mode.*vorn.dedupe"):
        vorn.link(*frames, dedupe_dict())
