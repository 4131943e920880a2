"""vorn.link and vorn.standardize over data frames: the same links as the
command on the link example, configurations as paths, TOML text and dicts,
the frames' values as texts, and the errors of bad input."""

import math
import os
from pathlib import Path
import subprocess
import tomllib

import pandas as pd
import pytest

import vorn
from vorn._config import to_toml
from vorn._frames import text_of

from conftest import LINK

CONFIG = LINK / "link.toml"


def read_example(name: str) -> pd.DataFrame:
    return pd.read_csv(LINK / name, dtype=str, keep_default_na=False)


@pytest.fixture(scope="module")
def frames() -> tuple:
    return read_example("input.csv"), read_example("reference.csv")


def as_written(links: pd.DataFrame) -> pd.DataFrame:
    """The links as the command's CSV file has them, every field a text."""
    written = links.astype(object).where(links.notna(), "").astype(str)
    written["tie"] = links["tie"].map({True: "true", False: "false"})
    written["probability"] = [("" if math.isnan(p) else f"{p:.6f}") for p in links["probability"]]
    return written.reset_index(drop=True)


def command_links(tmp_path: Path, *options: str) -> pd.DataFrame:
    output = tmp_path / "links.csv"
    subprocess.run([os.environ["VORN_COMMAND"], "link", str(CONFIG), "-o", str(output), "-q", *options],
                   check=True, capture_output=True)
    return pd.read_csv(output, dtype=str, keep_default_na=False)


@pytest.mark.parametrize("options", [{}, {"explain": True}, {"all": True}])
def test_links_of_frames_are_the_commands(tmp_path: Path, frames: tuple, options: dict) -> None:
    flags = [f"--{name}" for name in options]
    links = vorn.link(*frames, CONFIG, **options)
    expected = command_links(tmp_path, *flags)
    assert list(as_written(links).columns) == list(expected.columns)
    pd.testing.assert_frame_equal(as_written(links), expected)
    assert links.attrs["counts"]["input_records"] == len(frames[0])
    assert links.attrs["counts"]["true_links"] > 0


def test_links_carry_types_and_probability(frames: tuple) -> None:
    links = vorn.link(*frames, CONFIG)
    assert str(links["weight"].dtype) == "Int64" and links["tie"].dtype == bool
    assert list(links.columns) == ["input_id", "reference_id", "weight", "probability", "status", "tie"]
    none = links[links["status"] == "none"]
    assert none["reference_id"].isna().all() and none["weight"].isna().all()
    assert links["probability"].isna().all()  # the example has no match_share
    config = example_dict()
    config["match_share"] = 0.01
    weighed = vorn.link(*frames, config).dropna(subset=["weight"])
    expected = [1 / (1 + 2 ** -(w / 100 + math.log2(0.01 / 0.99))) for w in weighed["weight"]]
    assert weighed["probability"].tolist() == pytest.approx(expected, abs=1e-6)


def example_dict() -> dict:
    """link.toml as a dict without its files, output and truth."""
    config = tomllib.loads(CONFIG.read_text())
    for key in ("output", "truth"):
        del config[key]
    for table in ("input", "reference"):
        del config[table]["file"]
    return config


def test_paths_dicts_and_toml_text_give_the_same_links(frames: tuple) -> None:
    expected = vorn.link(*frames, CONFIG)
    by_paths = vorn.link(LINK / "input.csv", str(LINK / "reference.csv"), CONFIG)
    by_dict = vorn.link(*frames, example_dict())
    by_text = vorn.link(*frames, to_toml(example_dict()))
    for links in (by_paths, by_dict, by_text):
        pd.testing.assert_frame_equal(links.drop(columns=[]), expected, check_dtype=True)


@pytest.mark.parametrize("value, text", [
    ("Müller ", "Müller "), (None, ""), (math.nan, ""), (pd.NA, ""), (pd.NaT, ""),
    (2139.0, "2139"), (7, "7"), (1.5, "1.5"), (True, "True"), (-0.0, "0"),
])
def test_values_become_texts(value: object, text: str) -> None:
    assert text_of(value) == text


def test_numbers_and_blanks_of_a_frame_link_as_their_texts(frames: tuple) -> None:
    """pandas reads the ZIP codes as floats (NaN for blanks): they link as
    the texts without ".0" do."""
    default = pd.read_csv(LINK / "input.csv")
    assert default["zip_code"].dtype == float
    as_text = default.copy()
    as_text["zip_code"] = [("" if math.isnan(z) else str(int(z))) for z in default["zip_code"]]
    as_text = as_text.fillna("")
    pd.testing.assert_frame_equal(vorn.link(default, frames[1], CONFIG), vorn.link(as_text, frames[1], CONFIG))


def small_frames() -> tuple:
    people = pd.DataFrame({"record_id": ["A", "B"], "name": ["JOHN SMITH", "MARY JONES"],
                           "birth_date": ["1970-01-02", "1980-03-04"], "street_address": ["1 MAIN ST", "2 OAK AVE"],
                           "zip_code": ["12345", "54321"]})
    reference = people.rename(columns={"record_id": "customer_no", "name": "full_name", "birth_date": "date_of_birth",
                                       "street_address": "street", "zip_code": "zip"})
    return people, reference


@pytest.mark.parametrize("change, message", [
    (lambda i, r: (i.drop(columns="name"), r), 'input DataFrame: no column named "name"; the columns are "record_id"'),
    (lambda i, r: (i, r.assign(customer_no=["C", "C"])), 'reference DataFrame:2: the id "C" is also the id'),
    (lambda i, r: (i.assign(record_id=["A", " "]), r), "input DataFrame:2: the record has no id"),
])
def test_bad_frames_are_named(change, message: str) -> None:
    with pytest.raises(vorn.LinkError, match=message.replace("(", r"\(")) as raised:
        vorn.link(*change(*small_frames()), example_dict())
    assert raised.value.family == "link"
    # a failed run leaves nothing behind that fails the next one
    assert vorn.link(*small_frames(), example_dict())["status"].tolist() == ["link", "link"]


def test_a_configuration_fault_names_its_line(frames: tuple) -> None:
    text = to_toml(example_dict()).replace('"cutoff" = 1500', '"cutoff" = "high"')
    with pytest.raises(vorn.LinkError, match=r"the configuration \(TOML text\):\d+: 'cutoff' must be a number"):
        vorn.link(*frames, text)
    config = example_dict()
    del config["input"]
    with pytest.raises(vorn.LinkError, match=r"the table \[input\] is missing"):
        vorn.link(*frames, config)
    with pytest.raises(vorn.LinkError, match=r"\[reference\] needs 'file'|setting 'file' is missing"):
        vorn.link(frames[0], None, example_dict())
    with pytest.raises(TypeError, match="DataFrame or a path"):
        vorn.link(frames[0], [1, 2], example_dict())


def test_standardize_gives_each_rows_fields(names_spec: Path) -> None:
    names = pd.DataFrame({"first": ["John Q.", None], "last": ["Smith Jr", "JONES"]}, index=[10, 20])
    with vorn.Standardizer(names_spec) as standardizer:
        fields = vorn.standardize(names, standardizer)
        expected = [standardizer.standardize("John Q. Smith Jr"), standardizer.standardize("JONES")]
    assert list(fields.index) == [10, 20]
    assert fields.to_dict("records") == expected
    by_path = vorn.standardize(pd.Series(["John Q. Smith Jr", "JONES"]), names_spec)
    assert by_path.to_dict("records") == expected
    assert vorn.standardize(names, names_spec, columns=["last"]).loc[20, "LN"] == "JONES"
