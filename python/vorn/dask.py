"""Linking a Dask DataFrame's partitions on many workers against one
reference: the reference is standardized and indexed once, into a folder
that every worker reads, and each partition is linked where it lies."""

from __future__ import annotations

import atexit
import os
import shutil
import tempfile
import tomllib
import warnings
from typing import Any, List, Optional, Union

import dask
import dask.dataframe as dd
import pandas as pd

from vorn import _native
from vorn._config import Config, config_source
from vorn._frames import Records, links_frame, records_arguments, table_of
from vorn.errors import LibraryWarning

_ConfigSource = Any


def _link_partition(frame: pd.DataFrame, first: int, config: _ConfigSource, folder: str, explain: bool,
                    every: bool) -> pd.DataFrame:
    """The links of one partition, on the worker that holds it: the kept
    reference opened read-only (its index files under a shared lock)."""
    tables = {"input": table_of(frame, "the input partition", first)}
    header, rows, counts = _native.link_kept(config, tables, folder, explain, every)
    return links_frame(header, rows, counts)


def _first_numbers(input: dd.DataFrame, text: str) -> List[int]:
    """Each partition's first row number, which is a record's id when the
    input has no id column (counting the partitions' rows once); else 1."""
    if tomllib.loads(text).get("input", {}).get("id"):
        return [1] * input.npartitions
    lengths = input.map_partitions(len).compute()
    firsts, first = [], 1
    for length in lengths:
        firsts.append(first)
        first += int(length)
    return firsts


def _kept_folder(folder: Optional[Union[str, "os.PathLike[str]"]]) -> str:
    if folder is not None:
        return os.path.abspath(os.fspath(folder))
    made = tempfile.mkdtemp(prefix="vorn-reference-")
    atexit.register(shutil.rmtree, made, True)
    return made


def link(input: dd.DataFrame, reference: Union[Records, dd.DataFrame], config: Config, client: Any = None, *,
         folder: Optional[Union[str, "os.PathLike[str]"]] = None, explain: bool = False,
         all: bool = False) -> dd.DataFrame:
    """:func:`vorn.link` over the partitions of a Dask DataFrame.

    The reference (a pandas DataFrame, a Dask DataFrame, which is computed
    here, or a path) is standardized and indexed on the blocking keys once,
    in this process, into ``folder``; then each input partition is linked
    on a worker, which opens that folder read-only and does not
    standardize the reference again.

    Args:
        input: the input records, read as :func:`vorn.link` reads a frame.
        reference, config, explain, all: as for :func:`vorn.link`.
        client: a ``distributed.Client``: the links are persisted on its
            workers (started at once). Without one they are computed when
            asked, on whatever scheduler computes them.
        folder: where the reference is kept: a folder every worker can read
            (a shared file system for workers on other machines). It holds
            ``reference.xrf``, ``reference.vix`` and ``reference.vrr``;
            anything of those names there is replaced. Default: a new
            temporary folder, removed when this interpreter exits, so
            compute the result before then.

    Returns:
        A Dask DataFrame with a partition for each input partition, whose
        rows, taken in order, are those of :func:`vorn.link` on the same
        data (each partition's index runs from 0).

    Raises:
        vorn.LinkError: as :func:`vorn.link`; a worker fails the same way
            when the kept reference is damaged or was built under another
            configuration.
    """
    if not isinstance(input, dd.DataFrame):
        raise TypeError(f"input must be a Dask DataFrame, not {type(input).__name__}; vorn.link takes pandas")
    text, name = config_source(config)
    if isinstance(reference, dd.DataFrame):
        reference = reference.compute()
    files, tables = records_arguments({"reference": reference})
    files["input"] = ""
    source = (text, name, files)
    kept = _kept_folder(folder)
    _native.keep_reference(source, tables, kept)
    with warnings.catch_warnings():  # the library's note that the empty input is empty
        warnings.simplefilter("ignore", LibraryWarning)
        meta = _link_partition(input._meta, 1, source, kept, explain, all)
    parts = [dask.delayed(_link_partition)(part, first, source, kept, explain, all)
             for part, first in zip(input.to_delayed(), _first_numbers(input, text))]
    links = dd.from_delayed(parts, meta=meta, verify_meta=False)
    return client.persist(links) if client is not None else links
