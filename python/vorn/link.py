"""Linking records held in data frames or files, as ``vorn link`` does, and
standardizing a frame's texts."""

from __future__ import annotations

import os
from typing import Iterable, Optional, Sequence, Tuple, Union

import pandas as pd

from vorn import _native
from vorn._config import Config, check_mode, config_source, wants_clusters
from vorn._frames import Records, clusters_frame, links_frame, records_arguments, text_of
from vorn.standardizer import Standardizer


def link(input: Records, reference: Records, config: Config, *, explain: bool = False, all: bool = False,
         clusters: Optional[bool] = None) -> Union[pd.DataFrame, Tuple[pd.DataFrame, pd.DataFrame]]:
    """Links each input record to its best candidate among the reference
    records, as ``vorn link CONFIG`` does with the same configuration and
    the same rows.

    Args:
        input, reference: a pandas DataFrame whose columns the
            configuration's ``[input.columns]`` and ``[reference.columns]``
            (and ``id``) name, or the path of a file read as the
            configuration's table describes it. A frame's values are read
            as texts (see below); its index does not matter.
        config: the configuration by column names: the path of a TOML file
            (its folder places the paths in it), TOML text (a str holding a
            line end), or a dict of the same shape (paths in those two are
            taken from the current folder). A table given a frame or a path
            here needs no ``file``; one given has it replaced.
        explain: adds, for each comparison in the configuration's order,
            ``LABEL_weight``, ``LABEL_input`` and ``LABEL_reference``: the
            weight it added and the two standardized values.
        all: a row for every candidate at or above the cutoff, not only the
            best one.
        clusters: True gives the clusters too, False not; None (the
            default) gives them when the configuration names a
            ``clusters`` file (which is not written here).

    With ``one_to_one = true`` in the configuration, each input and each
    reference record is in at most one link, as ``vorn link`` keeps them.

    Returns:
        A DataFrame with a row per input record (more with ``all``), in the
        input's order: ``input_id`` and ``reference_id`` (str; None when
        the record had no candidate), ``weight`` (Int64; NA without a
        candidate), ``probability`` (float, six decimals as in the links
        file: the chance that the pair is true from its weight and the
        configuration's ``match_share``, which ``vorn train`` writes; NaN
        without it), ``status`` ("link" at or above the cutoff, "below", or
        "none"), ``tie`` (bool: another candidate had the best weight) and
        the explaining columns. ``attrs["counts"]`` holds the run's counts
        (records, candidate pairs, links, true links when the configuration
        names a truth file, values cut, invalid bytes).

        With clusters, a pair ``(links, clusters)``: ``clusters`` has a row
        per record, the input records then the reference records, as the
        clusters file of ``vorn link``: ``file`` ("input" or "reference"),
        ``id``, ``cluster`` (the smallest id among the records joined by
        links) and ``size`` (int64). A cluster of more than 1,000 records
        gives a :class:`vorn.LibraryWarning`.

    Text: a str is taken as Unicode and goes through the codec of the
    command's UTF-8 files (characters Windows-1252 lacks become their
    nearest Latin letters); None, NaN, NA and NaT are blanks; an integral
    number is written without a decimal point (2139.0 gives "2139", so a
    column of ZIP codes read as numbers loses its leading zeros: read such
    files with ``dtype=str``); other values as ``repr`` (floats) or
    ``str``. Without an ``id`` column a record's id is its row's number
    from 1.

    Raises:
        vorn.LinkError: the configuration or the records are wrong (the
            message names the line of the configuration, or the row).
        vorn.Error: another failure of the library.
    """
    files, tables = records_arguments({"input": input, "reference": reference})
    text, name = config_source(config)
    check_mode(text, name, dedupe=False)
    if not wants_clusters(clusters, text):
        header, rows, counts = _native.link((text, name, files), tables, explain, all)
        return links_frame(header, rows, counts)
    (header, rows, counts), (cluster_rows, large) = _native.link_clusters((text, name, files), tables, explain, all)
    return links_frame(header, rows, counts), clusters_frame(cluster_rows, large)


def _texts(records: Union[pd.DataFrame, pd.Series, Iterable[object]], columns: Optional[Sequence[str]]) -> list:
    if isinstance(records, pd.DataFrame):
        chosen = records if columns is None else records[list(columns)]
        return [" ".join(part for part in (text_of(value) for value in row) if part)
                for row in chosen.itertuples(index=False, name=None)]
    if columns is not None:
        raise TypeError("columns is for a DataFrame")
    return [text_of(value) for value in records]


def standardize(records: Union[pd.DataFrame, pd.Series, Iterable[object]],
                standardizer: Union[Standardizer, str, "os.PathLike[str]"], *,
                columns: Optional[Sequence[str]] = None) -> pd.DataFrame:
    """The match-key fields of each record, a row per record.

    Args:
        records: a DataFrame (each row's columns, or those of ``columns``,
            joined with one blank, blanks left out), a Series or any
            iterable of values, each a record's text. Values become texts
            as in :func:`vorn.link`.
        standardizer: a :class:`vorn.Standardizer`, or the path of a
            specification (.stn) that is compiled for this call.
        columns: the columns of a DataFrame that make the text.

    Returns:
        A DataFrame with a column per field of the standardizer
        (``Standardizer.field_names``), values without their padding, and
        the index of records when it is a DataFrame or a Series.
    """
    texts = _texts(records, columns)
    index = records.index if isinstance(records, (pd.DataFrame, pd.Series)) else None
    if isinstance(standardizer, Standardizer):
        return _standardized(standardizer, texts, index)
    with Standardizer(standardizer) as compiled:
        return _standardized(compiled, texts, index)


def _standardized(standardizer: Standardizer, texts: list, index: Optional[pd.Index]) -> pd.DataFrame:
    names = list(standardizer.field_names)
    rows = [standardizer.standardize(text) for text in texts]
    return pd.DataFrame([[row[name] for name in names] for row in rows], columns=names, index=index)
