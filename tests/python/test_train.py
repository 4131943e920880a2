"""vorn.train and vorn.blocks: the trained configuration and report of
vorn train, and the figures of vorn link --blocks, on the link example's
frames; problems with an estimate and dedupe configurations refused."""

from pathlib import Path
import re
import shutil

import pandas as pd
import pytest

import vorn

from dedupe_example import dedupe_dict, dedupe_records, run_command, write_example
from test_link import CONFIG, example_dict, read_example


@pytest.fixture(scope="module")
def frames() -> tuple:
    return read_example("input.csv"), read_example("reference.csv")


@pytest.fixture
def example_copy(tmp_path: Path) -> Path:
    for name in ("link.toml", "input.csv", "reference.csv", "truth.csv"):
        shutil.copy(CONFIG.parent / name, tmp_path)
    return tmp_path / "link.toml"


@pytest.mark.parametrize("options,flags", [({}, []), ({"seed": 7, "pairs": 5000, "estimate_u": True},
                                                     ["--seed", "7", "--pairs", "5000", "--em-u"])])
def test_training_frames_gives_what_the_command_writes(frames: tuple, example_copy: Path, options: dict,
                                                       flags: list) -> None:
    report = example_copy.parent / "report.txt"
    run_command("train", str(example_copy), "--report", str(report), "-q", *flags)
    trained = vorn.train(*frames, example_copy, **options)
    assert trained.text == (example_copy.parent / "link.trained.toml").read_text()
    assert trained.report == report.read_text()
    assert trained.config["cutoff"] == int(re.search(r"cutoff written: (\d+)", trained.report).group(1))
    assert [c["m"] for c in trained.config["compare"]] != [c["m"] for c in example_dict()["compare"]]
    estimates = trained.estimates
    assert list(estimates.columns) == ["comparison", "outcome", "m", "u", "weight"]
    assert set(estimates["comparison"]) == {c["field"] for c in example_dict()["compare"]}
    assert estimates.groupby("comparison")["m"].sum().round(6).eq(1).all()
    assert trained.problems == []


def test_the_same_seed_gives_the_same_training_and_another_seed_another(frames: tuple) -> None:
    first = vorn.train(*frames, example_dict(), pairs=2000, seed=3)
    again = vorn.train(*frames, example_dict(), pairs=2000, seed=3)
    assert (again.text, again.report) == (first.text, first.report)
    pd.testing.assert_frame_equal(again.estimates, first.estimates)
    assert vorn.train(*frames, example_dict(), pairs=2000, seed=4).report != first.report


def test_an_estimate_with_problems_is_refused_unless_forced(frames: tuple) -> None:
    with pytest.raises(vorn.LinkError, match=r"problem\(s\) with the estimate.*force=True") as raised:
        vorn.train(*frames, example_dict(), iterations=1)
    assert "NOT CONVERGED" in raised.value.report
    forced = vorn.train(*frames, example_dict(), iterations=1, force=True)
    assert forced.problems and "did not converge" in forced.problems[0]


def test_training_dedupe_records_gives_what_the_command_writes(tmp_path: Path) -> None:
    config = write_example(tmp_path)
    report = tmp_path / "report.txt"
    run_command("train", str(config), "--report", str(report), "--force", "-q")
    trained = vorn.train(dedupe_records(), None, config, force=True)
    assert trained.text == (tmp_path / "dedupe.trained.toml").read_text()
    assert trained.report == report.read_text()
    with pytest.raises(ValueError, match="dedupe mode"):
        vorn.train(dedupe_records(), dedupe_records(), dedupe_dict())


def command_figures(text: str) -> tuple:
    """The keys' candidate pairs and true pairs, and the totals, of the
    command's --blocks text."""
    keys = re.findall(r"blocking key (\S+)\n(?:.*\n)*?  candidate pairs  (\d+)", text)
    return [(name, int(pairs)) for name, pairs in keys]


@pytest.mark.parametrize("mode", ["link", "dedupe"])
def test_blocks_are_the_commands_figures(tmp_path: Path, frames: tuple, mode: str) -> None:
    if mode == "link":
        text = run_command("link", str(CONFIG), "--blocks", "-q").stdout
        figures = vorn.blocks(*frames, CONFIG)
        records = len(frames[0]) + len(frames[1])
    else:
        text = run_command("link", str(write_example(tmp_path)), "--blocks", "-q").stdout
        figures = vorn.blocks(dedupe_records(), None, tmp_path / "dedupe.toml")
        records = len(dedupe_records())
    assert list(zip(figures.keys["key"], figures.keys["pairs"])) == command_figures(text)
    totals = figures.totals.iloc[0]
    assert f"{totals['pairs']}" in text and totals["truth_pairs"] == 700 and 0 < totals["true_pairs"] <= 700
    assert (totals["input_records"] + totals["reference_records"] == records if mode == "link"
            else totals["reference_records"] == records)
    largest = figures.largest
    assert set(largest["key"]) == set(figures.keys["key"])
    for _, block in largest.head(3).iterrows():
        assert f"{block['pairs']}" in text and block["value"] in text


def test_blocks_without_a_truth_leave_its_figures_out(frames: tuple) -> None:
    totals = vorn.blocks(*frames, example_dict()).totals.iloc[0]
    assert pd.isna(totals["truth_pairs"]) and pd.isna(totals["true_pairs"]) and totals["pairs"] > 0
