"""Linking and deduplicating a Dask DataFrame's partitions on many
workers: the reference (or the records) is standardized and indexed once,
into a folder that every worker reads, and each partition is linked (or
paired) where it lies; and training on the records of Dask DataFrames."""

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
from vorn._config import Config, check_mode, config_source
from vorn._frames import Records, links_frame, records_arguments, table_of
from vorn.errors import LibraryWarning
from vorn.train import Trained
from vorn.train import train as train_frames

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
    return _partition_firsts(input)


def _kept_folder(folder: Optional[Union[str, "os.PathLike[str]"]]) -> str:
    if folder is not None:
        return os.path.abspath(os.fspath(folder))
    made = tempfile.mkdtemp(prefix="vorn-reference-")
    atexit.register(shutil.rmtree, made, True)
    return made


def link(input: dd.DataFrame, reference: Union[Records, dd.DataFrame, None], config: Config, client: Any = None, *,
         folder: Optional[Union[str, "os.PathLike[str]"]] = None, explain: bool = False,
         all: bool = False) -> dd.DataFrame:
    """:func:`vorn.link` over the partitions of a Dask DataFrame.

    The reference (a pandas DataFrame, a Dask DataFrame, which is computed
    here, or a path) is standardized and indexed on the blocking keys once,
    in this process, into ``folder``; then each input partition is linked
    on a worker, which opens that folder read-only and does not
    standardize the reference again. A configuration that names a kept
    index (``index = "FOLDER"``, see :class:`vorn.KeptIndex`) is linked
    against that index as it is, with None as the reference.

    Args:
        input: the input records, read as :func:`vorn.link` reads a frame.
        reference, config, explain, all: as for :func:`vorn.link`.
        client: a ``distributed.Client``: the links are persisted on its
            workers (started at once). Without one they are computed when
            asked, on whatever scheduler computes them.
        folder: where the reference is kept: a folder every worker can read
            (a shared file system for workers on other machines). It holds
            ``reference.xrf``, ``reference.vix``, ``reference.vrr`` and
            ``reference.lock``; anything of those names there is replaced.
            Not with a kept index in the configuration. Default: a new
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
    source = (text, name, {"input": "", "reference": ""})
    kept = _native.kept_folder(source)
    if kept and (reference is not None or folder is not None):
        raise ValueError(f"{name}: the configuration keeps its reference in {kept} (index): give None as the "
                         "reference and no folder, or leave index out")
    if not kept:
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


def _dedupe_partition(frame: pd.DataFrame, first: int, config: _ConfigSource, folder: str,
                      explain: bool) -> pd.DataFrame:
    """The pairs of one partition's records with any record, on the worker
    that holds it: the kept records opened read-only. Only the partition's
    length is read; its records were standardized when they were kept."""
    header, rows, counts = _native.dedupe_kept(config, folder, first, len(frame), explain)
    return links_frame(header, rows, counts)


def _partition_firsts(frame: dd.DataFrame) -> List[int]:
    """Each partition's first row number, counting from 1 over the partitions."""
    firsts, first = [], 1
    for length in frame.map_partitions(len).compute():
        firsts.append(first)
        first += int(length)
    return firsts


def dedupe(records: dd.DataFrame, config: Config, client: Any = None, *,
           folder: Optional[Union[str, "os.PathLike[str]"]] = None, explain: bool = False) -> dd.DataFrame:
    """:func:`vorn.dedupe` over the partitions of a Dask DataFrame.

    The records are computed here, standardized and indexed on the blocking
    keys once, into ``folder``; then each partition is paired on a worker,
    whose records query the whole index. A pair whose two records lie in
    different partitions is kept once, by the rule of :func:`vorn.dedupe`
    (the record whose query found it, the earlier one when both did, is the
    case), so the pairs are those of :func:`vorn.dedupe` on the same data.

    Args:
        records: the records, read as :func:`vorn.dedupe` reads a frame.
        config: the configuration in dedupe mode, as for :func:`vorn.dedupe`.
        client: as for :func:`vorn.dask.link`.
        folder: where the records are kept, as for :func:`vorn.dask.link`.
        explain: as for :func:`vorn.dedupe`.

    Returns:
        A Dask DataFrame with a partition for each partition of records:
        the pairs whose case is one of its records; taken in order, the
        rows of :func:`vorn.dedupe` (each partition's index runs from 0).
        Clusters span partitions: compute them from the pairs.
    """
    if not isinstance(records, dd.DataFrame):
        raise TypeError(f"records must be a Dask DataFrame, not {type(records).__name__}; vorn.dedupe takes pandas")
    text, name = config_source(config)
    check_mode(text, name, dedupe=True)
    files, tables = records_arguments({"records": records.compute()})
    kept = _kept_folder(folder)
    _native.keep_reference((text, name, files), tables, kept, links=False)
    source = (text, name, {"records": ""})
    meta = _dedupe_partition(records._meta, 1, source, kept, explain)
    parts = [dask.delayed(_dedupe_partition)(part, first, source, kept, explain)
             for part, first in zip(records.to_delayed(), _partition_firsts(records))]
    pairs = dd.from_delayed(parts, meta=meta, verify_meta=False)
    return client.persist(pairs) if client is not None else pairs


def train(input: dd.DataFrame, reference: Union[Records, dd.DataFrame, None], config: Config, client: Any = None,
          **options: Any) -> Trained:
    """:func:`vorn.train` over the records of Dask DataFrames.

    The partitions are gathered, in order, into this process (on
    ``client`` when given) and trained there as :func:`vorn.train` trains
    them: the random pairs are drawn uniformly over the records of every
    partition, the candidate pairs come from every partition, and the same
    seed gives the same result as :func:`vorn.train` on the same rows.

    Args:
        input: the input records (in dedupe mode, the records).
        reference: a Dask or pandas DataFrame or a path, or None as for
            :func:`vorn.train`.
        config, options: as for :func:`vorn.train`.
    """
    if not isinstance(input, dd.DataFrame):
        raise TypeError(f"input must be a Dask DataFrame, not {type(input).__name__}; vorn.train takes pandas")
    frames = [input, reference] if isinstance(reference, dd.DataFrame) else [input]
    computed = client.compute(frames, sync=True) if client is not None else dask.compute(*frames)
    return train_frames(computed[0], computed[1] if len(frames) == 2 else reference, config, **options)
