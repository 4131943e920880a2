"""What the handles share: closing, also as context managers."""

from __future__ import annotations

from types import TracebackType
from typing import Any, Optional, Type, TypeVar

HandleT = TypeVar("HandleT", bound="Handle")


class Handle:
    """A handle over the library, closed by :meth:`close` or at the end of a
    ``with`` block. A closed handle refuses every use with
    :class:`vorn.ClosedHandleError`. A handle serves one thread at a time:
    a call from a second thread while another is in one raises
    :class:`vorn.HandleInUseError`."""

    _native: Any

    def close(self) -> None:
        """Releases what the handle holds; closing again does nothing."""
        self._native.close()

    @property
    def closed(self) -> bool:
        """Whether the handle is closed."""
        return bool(self._native.closed)

    def __enter__(self: HandleT) -> HandleT:
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], value: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        self.close()
