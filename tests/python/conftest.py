"""Fixtures of the Python package's tests: the example files, and small
rules, dictionaries and catalogues written for a test."""

from pathlib import Path
import shutil

import pytest

SOURCE = Path(__file__).resolve().parents[2]
STANDARDIZERS = SOURCE / "examples" / "standardize"
LINK = SOURCE / "examples" / "link"


@pytest.fixture
def names_spec() -> Path:
    return STANDARDIZERS / "usname.stn"


@pytest.fixture
def addresses_spec() -> Path:
    return STANDARDIZERS / "usaddr.stn"


@pytest.fixture
def link_spec() -> Path:
    return LINK / "link.stn"


@pytest.fixture
def plain_names_spec(tmp_path: Path) -> Path:
    """The name standardizer without CLEANUPINPUT, which blanks every
    character above 127: accented letters reach the patterns."""
    for extension in ("pat", "cls", "dct"):
        shutil.copy(STANDARDIZERS / f"usname.{extension}", tmp_path)
    text = (STANDARDIZERS / "usname.stn").read_text()
    spec = tmp_path / "usname.stn"
    spec.write_text("\n".join(line for line in text.splitlines() if line.strip() != "CLEANUPINPUT") + "\n")
    return spec


@pytest.fixture
def small_rules(tmp_path: Path) -> tuple:
    """A dictionary of a last name, a first name and a ZIP code, and rules
    that compare each of them with the same columns of a candidate."""
    dictionary = tmp_path / "person.dct"
    dictionary.write_text("LN C 12 S\nFN C 10 S\nZP C 5 S\n")
    rules = tmp_path / "person.rules"
    rules.write_text("VAR LAST 1 12 S\nVAR FIRST 13 10 S\nVAR ZIP 23 5 S\n"
                     "MATCH CHAR LN LAST 0.9 0.01\n"
                     "MATCH UNCERT FN FIRST 0.8 0.05 700\n"
                     "MATCH CHAR ZP ZIP 0.85 0.001\n"
                     "CUTOFF 1000\n")
    return rules, dictionary


@pytest.fixture
def catalogue(tmp_path: Path) -> Path:
    path = tmp_path / "people.xrf"
    path.write_text("FILE index/people.vix\nINDEX 1 LAST\nINDEX 2 ZIP\n")
    return path
