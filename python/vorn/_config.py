"""The configuration of a link run as the package takes it: the path of a
TOML file, TOML text, or a dict of the same shape, handed to the pipelines
as TOML text with the name that places its paths."""

from __future__ import annotations

import json
import math
import os
import tomllib
from typing import Any, Dict, List, Mapping, Optional, Tuple, Union

Config = Union[str, "os.PathLike[str]", Mapping[str, Any]]

# What a dict configuration is called in messages; having no folder, the
# paths in it are taken from the current folder.
DICT_NAME = "the configuration (dict)"
TEXT_NAME = "the configuration (TOML text)"


def config_source(config: Config) -> Tuple[str, str]:
    """The TOML text of config and its name: a str holding a line end is
    TOML text, any other str or a PathLike the path of a TOML file."""
    if isinstance(config, Mapping):
        return to_toml(config), DICT_NAME
    if isinstance(config, str) and "\n" in config:
        return config, TEXT_NAME
    if not isinstance(config, (str, os.PathLike)):
        raise TypeError(f"config must be a path, TOML text or a dict, not {type(config).__name__}")
    path = os.path.abspath(os.fspath(config))
    with open(path, encoding="utf-8") as file:
        return file.read(), path


def _value(value: Any, where: str) -> str:
    """A TOML value: a text, a number, a flag or a list of them."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError(f"{where}: {value} is no number TOML can hold")
        return repr(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(_value(item, where) for item in value) + "]"
    raise TypeError(f"{where}: a {type(value).__name__} has no TOML form; give a text, a number, a flag or a list")


def _is_table_list(value: Any) -> bool:
    return isinstance(value, (list, tuple)) and len(value) > 0 and all(isinstance(item, Mapping) for item in value)


def _table(name: str, table: Mapping[str, Any], lines: List[str]) -> None:
    """The table's plain keys, then its tables and lists of tables."""
    for key, value in table.items():
        if not isinstance(value, Mapping) and not _is_table_list(value):
            lines.append(f"{json.dumps(str(key))} = {_value(value, name + '.' + str(key) if name else str(key))}")
    for key, value in table.items():
        path = f"{name}.{json.dumps(str(key))}" if name else json.dumps(str(key))
        if isinstance(value, Mapping):
            lines.append(f"[{path}]")
            _table(path, value, lines)
        elif _is_table_list(value):
            for item in value:
                lines.append(f"[[{path}]]")
                _table(path, item, lines)


def to_toml(config: Mapping[str, Any]) -> str:
    """The TOML text of a dict configuration."""
    lines: List[str] = []
    _table("", config, lines)
    return "\n".join(lines) + "\n"



def _parsed(text: str) -> Dict[str, Any]:
    try:
        return tomllib.loads(text)
    except tomllib.TOMLDecodeError:  # the run reports it, with its line
        return {}


def is_dedupe(text: str) -> bool:
    """Whether the configuration is in dedupe mode."""
    return _parsed(text).get("mode") == "dedupe"


def check_mode(text: str, name: str, dedupe: bool) -> None:
    """Refuses a configuration of the other mode, naming the function for it."""
    from vorn.errors import LinkError
    if is_dedupe(text) and not dedupe:
        raise LinkError(f"{name}: the configuration is in dedupe mode: its records are paired by vorn.dedupe",
                        family="link")
    if dedupe and not is_dedupe(text):
        raise LinkError(f"{name}: the configuration is in link mode ([input] and [reference]): its records are "
                        "linked by vorn.link", family="link")


def wants_clusters(clusters: Optional[bool], text: str) -> bool:
    """Whether a run gives its clusters: as asked, else when the
    configuration names a clusters file."""
    if clusters is not None:
        return bool(clusters)
    return "clusters" in _parsed(text)
