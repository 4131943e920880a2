"""The dedupe example of the Python tests: the link example's two files as
one file of records, whose true pairs are the link example's, and its
configuration in dedupe mode, written to a folder with the records so that
the command runs on the same files."""

from pathlib import Path
import os
import subprocess
import tomllib

import pandas as pd

from conftest import LINK
from test_link import CONFIG, read_example

COLUMNS = {"record_id": "id", "name": "name", "birth_date": "birth", "street_address": "street", "zip_code": "zip"}
REFERENCE_COLUMNS = {"customer_no": "id", "full_name": "name", "date_of_birth": "birth", "street": "street",
                     "zip": "zip"}


def dedupe_records() -> pd.DataFrame:
    """The input records, then the reference records, under one set of columns."""
    input = read_example("input.csv").rename(columns=COLUMNS)[list(COLUMNS.values())]
    reference = read_example("reference.csv").rename(columns=REFERENCE_COLUMNS)[list(COLUMNS.values())]
    return pd.concat([input, reference], ignore_index=True)


def dedupe_dict(**top: object) -> dict:
    """link.toml in dedupe mode over those records, with top's keys set."""
    config = tomllib.loads(CONFIG.read_text())
    for key in ("output", "truth", "input", "reference"):
        del config[key]
    columns = {"name": "name", "address": "street", "birth": "birth", "zip": "zip"}
    config = {"mode": "dedupe", **top, **config, "records": {"id": "id", "columns": columns}}
    return config


def write_example(folder: Path, **top: object) -> Path:
    """records.csv, truth.csv and dedupe.toml (with records.csv as its
    file and truth.csv as its truth) in folder; gives the configuration."""
    from vorn._config import to_toml
    dedupe_records().to_csv(folder / "records.csv", index=False)
    (folder / "truth.csv").write_text((LINK / "truth.csv").read_text())
    config = dedupe_dict(truth="truth.csv", **top)
    config["records"] = {"file": "records.csv", **config["records"]}
    path = folder / "dedupe.toml"
    path.write_text(to_toml(config))
    return path


def run_command(*arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run([os.environ["VORN_COMMAND"], *arguments], check=True, capture_output=True, text=True)


def read_csv(path: Path) -> pd.DataFrame:
    return pd.read_csv(path, dtype=str, keep_default_na=False)


def as_written(frame: pd.DataFrame) -> pd.DataFrame:
    """A frame of the package as the command's CSV has it, every field a text."""
    return frame.astype(object).where(frame.notna(), "").astype(str).reset_index(drop=True)
