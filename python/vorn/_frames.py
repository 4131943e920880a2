"""Data frames to and from the link runs: the columns of a frame as texts
for the pipelines, and the links as a frame."""

from __future__ import annotations

import math
import numbers
import os
import warnings
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import pandas as pd

from vorn.errors import LibraryWarning

Records = Union[pd.DataFrame, str, "os.PathLike[str]"]
# A table as vorn._native takes it: its name, its column names, its
# columns' texts and the first row's number.
Table = Tuple[str, List[str], List[List[str]], int]


def text_of(value: Any) -> str:
    """A value of a frame as the text the pipelines read: a str as it is;
    None, NaN, NA and NaT as blank; an integral number (int, or a float
    such as 2139.0, which is how pandas holds an integer column with
    blanks) without a decimal point; another float as Python writes it
    (repr); anything else as str() gives it."""
    if isinstance(value, str):
        return value
    if value is None or value is pd.NA or value is pd.NaT:
        return ""
    if isinstance(value, bool):
        return str(value)
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        number = float(value)
        if math.isnan(number):
            return ""
        if math.isfinite(number) and number.is_integer():
            return str(int(number))
        return repr(number)
    return str(value)


def table_of(frame: pd.DataFrame, name: str, first: int = 1) -> Table:
    """The frame as a table of texts; its index does not matter."""
    names = [str(column) for column in frame.columns]
    if len(set(names)) != len(names):
        raise ValueError(f"{name}: the column names must be unique, not {names}")
    columns = [[text_of(value) for value in frame.iloc[:, c].tolist()] for c in range(len(names))]
    return name, names, columns, first


def records_arguments(tables: Dict[str, Records]) -> Tuple[Dict[str, str], Dict[str, Table]]:
    """The host files and the tables of file tables given as frames or paths:
    a path takes the place of the table's file, a frame's rows its records."""
    files: Dict[str, str] = {}
    frames: Dict[str, Table] = {}
    for table, records in tables.items():
        if isinstance(records, pd.DataFrame):
            files[table] = ""
            frames[table] = table_of(records, f"the {table} DataFrame")
        elif isinstance(records, (str, os.PathLike)):
            files[table] = os.path.abspath(os.fspath(records))
        elif records is not None:
            raise TypeError(f"{table} must be a pandas DataFrame or a path, not {type(records).__name__}")
    return files, frames


def run_tables(input: Optional[Records], reference: Optional[Records],
               dedupe: bool) -> Tuple[Dict[str, str], Dict[str, Table]]:
    """The host files and tables of a run that takes an input and a
    reference (None: the configuration's file), or in dedupe mode the
    records as input and no reference."""
    if not dedupe:
        return records_arguments({"input": input, "reference": reference})
    if reference is not None:
        raise ValueError("the configuration is in dedupe mode: give its records as input and None as reference")
    return records_arguments({"records": input})


def _typed(column: str, values: List[str]) -> pd.Series:
    if column == "weight" or column.endswith("_weight"):
        return pd.Series([int(value) if value else pd.NA for value in values], dtype="Int64", name=column)
    if column == "probability":
        return pd.Series([float(value) if value else math.nan for value in values], dtype=float, name=column)
    if column == "tie":
        return pd.Series([value == "true" for value in values], dtype=bool, name=column)
    if column == "size":
        return pd.Series([int(value) for value in values], dtype="int64", name=column)
    if column == "reference_id":
        return pd.Series([value if value else None for value in values], dtype=object, name=column)
    return pd.Series(values, dtype=object, name=column)


def links_frame(header: Sequence[str], rows: Sequence[Sequence[str]], counts: Dict[str, int]) -> pd.DataFrame:
    """The links as a frame: ids as str (reference_id None without a
    candidate), weights as Int64, probability as float (NaN where the
    links file leaves it empty), status, tie as bool and the explaining
    columns; counts go to attrs["counts"]."""
    frame = pd.DataFrame({column: _typed(column, [row[c] for row in rows]) for c, column in enumerate(header)})
    frame.attrs["counts"] = dict(counts)
    return frame


def clusters_frame(rows: Sequence[Sequence[str]], warnings_of_size: Sequence[str]) -> pd.DataFrame:
    """The clusters as a frame from their header and rows: (file,) id,
    cluster (the smallest id of its records) and size (int64); each large
    cluster's text is a vorn.LibraryWarning."""
    for text in warnings_of_size:
        warnings.warn(f"{text}; a blocking key or a cutoff may join records that differ", LibraryWarning, stacklevel=3)
    header, body = rows[0], rows[1:]
    return pd.DataFrame({column: _typed(column, [row[c] for row in body]) for c, column in enumerate(header)})
