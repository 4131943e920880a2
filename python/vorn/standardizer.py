"""The standardizer: free text into the fields of match keys."""

from __future__ import annotations

import os
from typing import Dict, Tuple, Union

from vorn import _native
from vorn._handle import Handle


class Standardizer(Handle):
    """A compiled specification (a .stn file with the pattern,
    classification and dictionary files it names, found from its folder).

    ``standardize`` takes one record at a time; the specification's INFILE
    and OUTFILE are not used. A record's lines are divided by line ends.

    Raises :class:`vorn.StandardizerError` when the specification does not
    compile (``library_message`` gives the library's first message).
    """

    def __init__(self, spec: Union[str, "os.PathLike[str]"]) -> None:
        self._native = _native.Standardizer(self._spec_path(spec))

    @staticmethod
    def _spec_path(spec: Union[str, "os.PathLike[str]"]) -> str:
        """The specification file that spec names."""
        return os.fspath(spec)

    @property
    def field_names(self) -> Tuple[str, ...]:
        """The fields that ``standardize`` gives, in the order of the
        processes' dictionaries. A field name that two dictionaries share
        is given as the dictionary's name, a period and the field's name
        ("usaddr.XT")."""
        return tuple(self._native.field_names)

    def standardize(self, text: Union[str, bytes]) -> Dict[str, str]:
        """The match-key fields of the record text, by field name, each
        value without the blanks that pad it to the field's length ("" for an
        empty field).

        A str is taken as Unicode: characters that Windows-1252 lacks
        become their nearest Latin letters first. bytes are taken as
        Windows-1252, the library's own text, as they are."""
        return dict(self._native.standardize(text))
