"""The kept index of a configuration by column names (``index =
"FOLDER"``): the reference standardized and indexed once, changed record by
record, and linked against, as ``vorn index build/add/remove/stats`` and
``vorn link --input`` do."""

from __future__ import annotations

from types import TracebackType
from typing import Any, Dict, Iterable, NamedTuple, Optional, Tuple, Type, Union

import pandas as pd

from vorn import _native
from vorn._config import Config, config_source, is_dedupe
from vorn._frames import Records, clusters_frame, links_frame, records_arguments, table_of
from vorn.errors import ClosedHandleError


class KeptDedupe(NamedTuple):
    """What :meth:`KeptIndex.link` gives in dedupe mode."""

    pairs: pd.DataFrame  # the pairs with a new record at or above the cutoff, as vorn.dedupe gives them
    clusters: pd.DataFrame  # a row per live record, kept and new: id, cluster, size
    counts: Dict[str, int]  # records, added, replaced


class KeptIndex:
    """The kept index that a configuration names; open it with
    :meth:`KeptIndex.open`, or build it with :meth:`KeptIndex.build`.

    Each call opens the index, does its work and closes it again, so
    nothing of the index stays open between calls: other processes link
    against it meanwhile, a change fails at once while another process
    holds it (:class:`vorn.LinkError`), and a change that fails leaves the
    index as it was. A context manager; after :meth:`close` every call
    raises :class:`vorn.ClosedHandleError`.
    """

    def __init__(self, config: Config) -> None:
        text, name = config_source(config)
        self._table = "records" if is_dedupe(text) else "reference"
        # Every file table's records come from the calls, none from its file.
        files = {"records": ""} if is_dedupe(text) else {"input": "", "reference": ""}
        self._source: Optional[Tuple[str, str, Dict[str, str]]] = (text, name, files)
        self.folder: str = _native.kept_folder(self._source)

    @classmethod
    def open(cls, config: Config) -> "KeptIndex":
        """Opens the kept index of config (a path, TOML text or a dict, as
        for :func:`vorn.link`) and checks it: a folder without a kept
        index, or one built under another configuration, raises
        :class:`vorn.LinkError` saying to build it again."""
        kept = cls(config)
        _native.kept_check(kept._config())
        return kept

    @classmethod
    def build(cls, config: Config, reference: Records = None) -> "KeptIndex":
        """Builds the kept index of config anew from reference (a frame or
        a path; None: the configuration's file), as ``vorn index build
        CONFIG`` does, and opens it."""
        kept = cls(config)
        text, name, files = kept._config()
        given, tables = records_arguments({kept._table: reference})
        _native.keep_reference((text, name, {**files, **given}), tables, kept.folder)
        return kept

    def _config(self) -> Tuple[str, str, Dict[str, str]]:
        if self._source is None:
            raise ClosedHandleError("the kept index is closed")
        return self._source

    def add(self, records: pd.DataFrame, replace: bool = False) -> Dict[str, int]:
        """Standardizes the rows of records (the reference's columns, in
        dedupe mode the records') and adds them, each at the next record
        number. An id that the index holds already, or that comes twice,
        raises :class:`vorn.LinkError` and nothing is added, unless
        replace: then its old record is removed first. In dedupe mode the
        records are linked as :meth:`link` links them, and every kept
        record's links brought up to date. Returns the counts ``records``,
        ``added`` and ``replaced``."""
        if not isinstance(records, pd.DataFrame):
            raise TypeError(f"records must be a pandas DataFrame, not {type(records).__name__}")
        name = "the added DataFrame"
        counts = _native.kept_add(self._config(), {self._table: table_of(records, name)}, name, replace)
        return {key: counts[key] for key in ("records", "added", "replaced")}

    def remove(self, ids: Iterable[Any]) -> int:
        """Removes the records of ids (each taken as its text); an id that
        no record has raises :class:`vorn.LinkError` and nothing is
        removed. In dedupe mode the links of the others are brought up to
        date (those to the records removed dropped). Returns the number
        removed."""
        texts = [str(id).strip() for id in ids]
        return _native.kept_remove(self._config(), texts)["removed"]

    def link(self, input: pd.DataFrame, explain: bool = False,
             replace: bool = False) -> Union[pd.DataFrame, KeptDedupe]:
        """Links the rows of input (the configuration's input columns)
        against the kept records, as :func:`vorn.link` does against a
        reference of the same records: the same rows and counts.

        In dedupe mode, as ``vorn link CONFIG --input NEW.csv``: the rows
        (the records' columns) are paired with the kept records and with
        one another and added, with replace as for :meth:`add`; returns a
        :class:`KeptDedupe`: ``pairs``, those with a new record (the rows
        of :func:`vorn.dedupe`: id_1, id_2, weight, status), ``clusters``
        of every live record after, and the ``counts`` of :meth:`add`. The
        pairs and clusters are those of one :func:`vorn.dedupe` of the kept
        records followed by the new ones."""
        if not isinstance(input, pd.DataFrame):
            raise TypeError(f"input must be a pandas DataFrame, not {type(input).__name__}")
        if self._table == "records":
            name = "the new DataFrame"
            tables = {"records": table_of(input, name)}
            (header, rows, counts), (cluster_rows, large), change = _native.kept_link_dedupe(
                self._config(), tables, name, replace, explain)
            return KeptDedupe(links_frame(header, rows, counts), clusters_frame(cluster_rows, large),
                              {key: change[key] for key in ("records", "added", "replaced")})
        if replace:
            raise ValueError("replace is for dedupe mode: in link mode KeptIndex.link changes nothing")
        tables = {"input": table_of(input, "the input DataFrame")}
        header, rows, counts = _native.link_kept(self._config(), tables, self.folder, explain, False)
        return links_frame(header, rows, counts)

    def stats(self) -> Dict[str, Any]:
        """The figures of ``vorn index stats``: ``live`` and ``removed``
        records, ``blocks`` (for each blocking key by name, ``keys``, its
        distinct keys, and ``largest``, its five largest blocks as (key,
        records)), and ``files`` (each file's bytes)."""
        live, removed, blocks, files = _native.kept_stats(self._config())
        return {
            "live": live,
            "removed": removed,
            "blocks": {name: {"keys": keys, "largest": [tuple(block) for block in largest]}
                       for name, keys, largest in blocks},
            "files": dict(files),
        }

    def close(self) -> None:
        """Ends the use of the kept index; closing again does nothing."""
        self._source = None

    @property
    def closed(self) -> bool:
        return self._source is None

    def __enter__(self) -> "KeptIndex":
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        self.close()
