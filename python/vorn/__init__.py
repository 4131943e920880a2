"""vorn: record linkage. The handles over the library:

- :class:`Standardizer` turns free-text names and addresses into match-key
  fields;
- :class:`Matcher` scores candidate records against a case;
- :class:`Index` keeps keys with record numbers in index files and answers
  queries over them.

and the functions over data frames:

- :func:`link` links the records of an input frame (or file) to their best
  candidates in a reference frame (or file), as ``vorn link`` does;
- :func:`standardize` gives the match-key fields of a frame's texts;
- :mod:`vorn.dask` links a Dask DataFrame's partitions on many workers.

Each handle is a context manager with ``close()``, and serves one thread at a time.
Every failure is a :class:`vorn.Error`. Text goes in and comes out as str;
the library works in Windows-1252, and characters it lacks become their
nearest Latin letters.
"""

from vorn.errors import (ClosedHandleError, Error, HandleInUseError, IndexFileError, LibraryWarning, LinkError,
                         MatcherError, MatchKeyError, StandardizerError)
from vorn.index import Index
from vorn.link import link, standardize
from vorn.matcher import Comparison, Definition, Matcher, Record, Score
from vorn.standardizer import Standardizer

__all__ = [
    "ClosedHandleError", "Comparison", "Definition", "Error", "HandleInUseError", "Index", "IndexFileError",
    "LibraryWarning", "LinkError", "MatchKeyError", "Matcher", "MatcherError", "Record", "Score", "Standardizer",
    "StandardizerError", "link", "standardize",
]
