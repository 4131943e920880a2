"""vorn: record linkage. The handles over the library:

- :class:`Standardizer` turns free-text names and addresses into match-key
  fields;
- :class:`Matcher` scores candidate records against a case;
- :class:`Index` keeps keys with record numbers in index files and answers
  queries over them;
- :class:`KeptIndex` is the kept index of a configuration (``index =
  "FOLDER"``): records added and removed, and input linked against it.

and the functions over data frames:

- :func:`link` links the records of an input frame (or file) to their best
  candidates in a reference frame (or file), as ``vorn link`` does;
- :func:`dedupe` finds the pairs of records of one frame (or file) that
  are one entity, and their clusters, as ``vorn link`` in dedupe mode;
- :func:`train` trains a configuration's m, u and cutoff, as ``vorn train``;
- :func:`blocks` gives what the blocking keys find, as ``vorn link --blocks``;
- :func:`standardize` gives the match-key fields of a frame's texts;
- :mod:`vorn.dask` links, deduplicates and trains on Dask DataFrames.

Each handle is a context manager with ``close()``, and serves one thread at a time.
Every failure is a :class:`vorn.Error`. Text goes in and comes out as str;
the library works in Windows-1252, and characters it lacks become their
nearest Latin letters.
"""

from vorn.errors import (ClosedHandleError, Error, HandleInUseError, IndexFileError, LibraryWarning, LinkError,
                         MatcherError, MatchKeyError, StandardizerError)
from vorn.blocks import BlockFigures, blocks
from vorn.dedupe import dedupe
from vorn.index import Index
from vorn.kept import KeptDedupe, KeptIndex
from vorn.link import link, standardize
from vorn.matcher import Comparison, Definition, Matcher, Record, Score
from vorn.standardizer import Standardizer
from vorn.train import Trained, train

__all__ = [
    "BlockFigures", "ClosedHandleError", "Comparison", "Definition", "Error", "HandleInUseError", "Index", "IndexFileError",
    "KeptDedupe", "KeptIndex", "LibraryWarning", "LinkError", "MatchKeyError", "Matcher", "MatcherError", "Record", "Score", "Standardizer",
    "StandardizerError", "Trained", "blocks", "dedupe", "link", "standardize", "train",
]
