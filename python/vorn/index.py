"""The disk index: keys with lists of record numbers, and queries."""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Iterator, Optional, Union

from vorn import _native
from vorn._handle import Handle

if TYPE_CHECKING:
    from vorn.kept import KeptIndex


class Index(Handle):
    """One sequence of an index file, named by an INDEX line of a catalogue
    (.xrf) whose FILE line names the file (from the catalogue's folder).

    Open it with :meth:`Index.open`. Changes are written at :meth:`flush`
    and :meth:`close`; an index file keeps what its last completed flush
    wrote.
    """

    def __init__(self, catalogue: Union[str, "os.PathLike[str]"], name: str, mode: str = "r",
                 key_type: str = "R", key_length: str = "S") -> None:
        self._native = _native.Index(os.fspath(catalogue), name, mode, key_type, key_length)

    @classmethod
    def open(cls, catalogue: Union[str, "os.PathLike[str]", dict], name: Optional[str] = None, mode: str = "r",
             key_type: str = "R", key_length: str = "S") -> Union["Index", "KeptIndex"]:
        """Opens the sequence name of the catalogue; without a name,
        catalogue is a configuration (a path, TOML text or a dict) and the
        kept index it names is opened: :meth:`vorn.KeptIndex.open`.

        mode: "r" to read; "a" to add to what is stored, creating the file
        or the sequence when it is missing; "w" the same, the sequence
        emptied first. key_type (S, R, U or Z) and key_length (S or L) are
        those of a sequence created now. A sequence not built yet cannot be
        read: :class:`vorn.IndexFileError`.
        """
        if name is None:
            from vorn.kept import KeptIndex
            return KeptIndex.open(catalogue)
        return cls(catalogue, name, mode, key_type, key_length)

    def insert(self, key: str, pointer: int) -> None:
        """Stores the record pointer (1 to 2147483647) under key; storing
        a pair again changes nothing. An empty key raises ValueError. An index open for reading raises
        :class:`vorn.IndexFileError`."""
        self._native.insert(key, pointer)

    def query(self, text: str, threshold: float = 0.0, limit: int = 2**32) -> Iterator[int]:
        """The record pointers that the query text gives, ascending, at most
        limit of them. The query language: keys joined by & (and), | (or),
        $ (exclusive or), # (not) and parentheses, NAME = term for a term
        of another open sequence, and fuzzy terms. Fuzzy terms take the stored keys that score
        at least threshold (0: the library's default)."""
        return iter(self._native.query(text, threshold, limit))

    def flush(self) -> None:
        """Writes every change to the file."""
        self._native.flush()
