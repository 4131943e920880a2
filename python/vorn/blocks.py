"""What the blocking keys of a configuration find, without scoring: the
figures of ``vorn link --blocks`` as data frames."""

from __future__ import annotations

from typing import NamedTuple, Optional

import pandas as pd

from vorn import _native
from vorn._config import Config, config_source, is_dedupe
from vorn._frames import Records, run_tables


class BlockFigures(NamedTuple):
    """The figures of the blocking keys.

    Attributes:
        keys: a row per blocking key, in the configuration's order:
            ``key`` (its index name), ``input_values`` and
            ``reference_values`` (its distinct values among the input and
            the reference records; in dedupe mode ``input_values`` is 0 and
            ``reference_values`` counts the records'), ``pairs`` (the
            candidate pairs it finds), ``only_pairs`` (those no other key
            finds), ``true_pairs`` (those in the truth; 0 without one) and
            ``records_cut`` (records whose query found more than
            max_candidates).
        largest: each key's largest blocks, by pairs: ``key``, ``value``,
            ``input_records``, ``reference_records`` (the records, in
            dedupe mode) and ``pairs``.
        totals: one row: ``input_records``, ``reference_records``,
            ``pairs`` (all keys together, each pair once), and with a truth
            ``truth_pairs`` (in the truth) and ``true_pairs`` (found by
            some key), else those two NA.
    """

    keys: pd.DataFrame
    largest: pd.DataFrame
    totals: pd.DataFrame


def blocks(input: Optional[Records], reference: Optional[Records], config: Config) -> BlockFigures:
    """The figures of ``vorn link CONFIG --blocks`` on these rows.

    Args:
        input, reference: as for :func:`vorn.link`, None for the
            configuration's file; in dedupe mode the records as ``input``
            and None as ``reference``.
        config: as for :func:`vorn.link`.
    """
    text, name = config_source(config)
    files, tables = run_tables(input, reference, is_dedupe(text))
    keys, largest, totals = _native.blocks((text, name, files), tables)
    judged = totals.pop("judged") == 1
    if not judged:
        totals["truth_pairs"] = totals["true_pairs"] = pd.NA
    return BlockFigures(
        pd.DataFrame(keys, columns=["key", "input_values", "reference_values", "pairs", "only_pairs", "true_pairs",
                                    "records_cut"]),
        pd.DataFrame(largest, columns=["key", "value", "input_records", "reference_records", "pairs"]),
        pd.DataFrame([totals], columns=["input_records", "reference_records", "pairs", "truth_pairs", "true_pairs"]))
