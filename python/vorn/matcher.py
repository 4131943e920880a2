"""The matcher: scoring candidate records against a case."""

from __future__ import annotations

import os
from typing import Iterable, List, Mapping, NamedTuple, Optional, Tuple, Union

from vorn import _native
from vorn._handle import Handle

#: A record: its text laid out as the dictionary describes it, or the values
#: of some of its fields by name (the other fields blank).
Record = Union[str, Mapping[str, str]]

_OUTCOMES = {1: "agreement", 2: "partial", 3: "disagreement", 4: "missing"}


class Definition(NamedTuple):
    """A MATCH or RMATCH statement of the rules: its type, the case's
    match-key fields and the candidate's variables it compares."""
    type: str
    keys: Tuple[str, ...]
    variables: Tuple[str, ...]


class Comparison(NamedTuple):
    """What one definition gave a candidate: the outcome ("agreement",
    "partial", "disagreement" or "missing") and its weight in hundredths
    of a bit."""
    outcome: str
    weight: int


class Score(NamedTuple):
    """A scored candidate: its position among the candidates given (from
    0), its weight in hundredths of a bit (the unit of CUTOFF), and, when
    asked for, each definition's comparison in the order of the rules."""
    position: int
    weight: int
    comparisons: Optional[Tuple[Comparison, ...]]


class Matcher(Handle):
    """A rules file loaded against a match-key dictionary (.dct): the case
    and every candidate are laid out as the dictionary describes them.

    Raises :class:`vorn.MatcherError` when the rules do not load and
    :class:`vorn.MatchKeyError` when the dictionary does not.
    """

    def __init__(self, rules: Union[str, "os.PathLike[str]"],
                 dictionary: Union[str, "os.PathLike[str]"]) -> None:
        self._native = _native.Matcher(os.fspath(rules), os.fspath(dictionary))
        self._definitions: Optional[Tuple[Definition, ...]] = None

    @property
    def definitions(self) -> Tuple[Definition, ...]:
        """The rules' definitions, in the order of their statements."""
        if self._definitions is None:
            self._definitions = tuple(Definition(kind, tuple(keys), tuple(variables))
                                      for kind, keys, variables in self._native.definitions())
        return self._definitions

    @property
    def cutoff(self) -> Optional[float]:
        """The rules' CUTOFF weight, or None when they have none."""
        cutoff = self._native.cutoff()
        return None if cutoff < 0 else cutoff

    @property
    def record_length(self) -> int:
        """The length of a record as the dictionary describes it."""
        return int(self._native.record_length)

    def record(self, fields: Mapping[str, str]) -> str:
        """The record laid out by the dictionary from the values of some of
        its fields (the others blank). A value longer than its field, or a
        field the dictionary lacks, raises :class:`vorn.MatchKeyError`."""
        return str(self._native.record(dict(fields)))

    def score(self, case: Record, candidates: Iterable[Record], limit: Optional[int] = None,
              comparisons: bool = False) -> List[Score]:
        """The candidates scored against the case, best first (equal weights
        in the order given), at most limit of them. With comparisons, each
        score tells what every definition gave."""
        given = [candidate if isinstance(candidate, str) else dict(candidate) for candidate in candidates]
        chosen = case if isinstance(case, str) else dict(case)
        count = len(given) if limit is None else limit
        if count < 0:
            raise ValueError(f"limit must not be negative, not {limit}")
        scored = self._native.score(chosen, given, count, comparisons)
        return [Score(position, weight,
                      tuple(Comparison(_OUTCOMES.get(outcome, str(outcome)), compared)
                            for outcome, compared in given_comparisons) if comparisons else None)
                for position, weight, given_comparisons in scored]
