"""The errors of vorn: every failure of the library or of a handle is a
:class:`vorn.Error`, of the subclass of the family it comes from."""

from __future__ import annotations

from typing import Optional


class Error(Exception):
    """A failure of vorn.

    Attributes:
        message: what went wrong and where (a file, perhaps its line).
        code: the library's return code when a library call failed, else None.
        family: the part of the library: "matchkey", "standardizer",
            "matcher" or "index"; "link" for a link run's own failures.
        library_message: the library's own first message about it, if any.
    """

    def __init__(self, message: str, code: Optional[int] = None, family: Optional[str] = None,
                 library_message: Optional[str] = None) -> None:
        super().__init__(message)
        self.message = message
        self.code = code
        self.family = family
        self.library_message = library_message

    def __str__(self) -> str:
        if self.library_message is None:
            return self.message
        return f"{self.message} (the library says: {self.library_message})"


class MatchKeyError(Error):
    """A failure of the match keys: a dictionary, a field, a value."""


class StandardizerError(Error):
    """A failure of a standardizer: its specification or a record."""


class MatcherError(Error):
    """A failure of a matcher: its rules or a scoring."""


class IndexFileError(Error):
    """A failure of an index: its catalogue, its file or a query."""


class LinkError(Error):
    """A failure of a link run: its configuration (the message gives the
    line), the records (the file's line, or the row from 1), or a kept
    reference."""


class ClosedHandleError(Error):
    """A handle used after it was closed."""


class HandleInUseError(Error):
    """A handle used by a second thread while another one is in a call."""


class LibraryWarning(UserWarning):
    """A message of the library about a call that succeeded."""
