"""vorn: record linkage. The handles over the library:

- :class:`Standardizer` turns free-text names and addresses into match-key
  fields;
- :class:`Matcher` scores candidate records against a case;
- :class:`Index` keeps keys with record numbers in index files and answers
  queries over them.

Each is a context manager with ``close()``, and serves one thread at a time.
Every failure is a :class:`vorn.Error`. Text goes in and comes out as str;
the library works in Windows-1252, and characters it lacks become their
nearest Latin letters.
"""

from vorn.errors import (ClosedHandleError, Error, HandleInUseError, IndexFileError, LibraryWarning,
                         MatcherError, MatchKeyError, StandardizerError)
from vorn.index import Index
from vorn.matcher import Comparison, Definition, Matcher, Record, Score
from vorn.standardizer import Standardizer

__all__ = [
    "ClosedHandleError", "Comparison", "Definition", "Error", "HandleInUseError", "Index", "IndexFileError",
    "LibraryWarning", "MatchKeyError", "Matcher", "MatcherError", "Record", "Score", "Standardizer",
    "StandardizerError",
]
