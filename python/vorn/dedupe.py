"""Finding the pairs of records in one data frame (or file) that are one
entity, as ``vorn link`` does in dedupe mode, and their clusters."""

from __future__ import annotations

from typing import Optional, Tuple, Union

import pandas as pd

from vorn import _native
from vorn._config import Config, check_mode, config_source, wants_clusters
from vorn._frames import Records, clusters_frame, links_frame, records_arguments


def dedupe(records: Records, config: Config, *, explain: bool = False,
           clusters: Optional[bool] = None) -> Union[pd.DataFrame, Tuple[pd.DataFrame, pd.DataFrame]]:
    """The pairs of records at or above the cutoff, as ``vorn link CONFIG``
    writes them for a configuration in dedupe mode (``mode = "dedupe"``
    with a ``[records]`` table) on the same rows.

    Each record's blocking keys find the other records that share one of
    them; each unordered pair is scored once, with the record whose query
    found it (the earlier one when both did) as the case.

    Args:
        records: a pandas DataFrame whose columns ``[records.columns]`` (and
            ``id``) name, or the path of a file read as ``[records]``
            describes it; values are read as texts as :func:`vorn.link`
            reads them.
        config: the configuration in dedupe mode, as for :func:`vorn.link`.
        explain: adds, for each comparison, ``LABEL_weight``, ``LABEL_1``
            and ``LABEL_2``: the weight it added and the two standardized
            values.
        clusters: True gives the clusters too, False not; None (the
            default) gives them when the configuration names a
            ``clusters`` file (which is not written here).

    Returns:
        A DataFrame with a row per pair, in the order of the command's
        file: ``id_1`` (the case's id), ``id_2`` (str), ``weight`` (Int64),
        ``status`` ("link") and the explaining columns.
        ``attrs["counts"]`` holds the run's counts (records, candidate
        pairs, cases cut, links, true links when the configuration names a
        truth file, values cut, invalid bytes). With clusters, a pair
        ``(pairs, clusters)``: a row per record, ``id``, ``cluster`` (the
        smallest id among the records the pairs join) and ``size``.

    Raises:
        vorn.LinkError: the configuration (a link-mode one among them) or
            the records are wrong.
    """
    files, tables = records_arguments({"records": records})
    text, name = config_source(config)
    check_mode(text, name, dedupe=True)
    (header, rows, counts), (cluster_rows, large) = _native.dedupe((text, name, files), tables, explain,
                                                                   wants_clusters(clusters, text))
    pairs = links_frame(header, rows, counts)
    return (pairs, clusters_frame(cluster_rows, large)) if cluster_rows else pairs
