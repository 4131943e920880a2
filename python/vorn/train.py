"""Training a configuration on records held in data frames or files, as
``vorn train`` does: each comparison's m and u, the share of true pairs and
the cutoff."""

from __future__ import annotations

import tomllib
from typing import Any, Dict, List, NamedTuple, Optional

import pandas as pd

from vorn import _native
from vorn._config import Config, config_source, is_dedupe
from vorn._frames import Records, run_tables
from vorn.errors import LinkError


class Trained(NamedTuple):
    """What training gives.

    Attributes:
        config: the trained configuration as a dict (``tomllib``'s reading
            of ``text``).
        text: the trained configuration as TOML text, as ``vorn train``
            writes it: the configuration's text and comments with each
            comparison's m and u, the cutoff and match_share replaced.
        report: the report, as ``vorn train`` prints it.
        estimates: a row per comparison and outcome it has: ``comparison``
            (its label), ``outcome`` ("agree", "partial 0.83" ...,
            "disagree"), ``m`` and ``u`` (the shares among true and random
            pairs) and ``weight`` (100 log2(m/u)).
        problems: the problems found with the estimate (empty when none).
    """

    config: Dict[str, Any]
    text: str
    report: str
    estimates: pd.DataFrame
    problems: List[str]


def train(input: Optional[Records], reference: Optional[Records], config: Config, *, pairs: int = 1000000,
          seed: int = 1808, estimate_u: bool = False, probability: float = 0.5, iterations: int = 500,
          force: bool = False) -> Trained:
    """Trains the configuration on these records, as ``vorn train CONFIG``
    does with the same options on the same rows.

    Args:
        input, reference: as for :func:`vorn.link` (None: the
            configuration's file). A configuration in dedupe mode takes
            its records as ``input`` and None as ``reference``.
        config: as for :func:`vorn.link`; for a dict, the trained text is
            the dict's TOML text trained.
        pairs: random pairs drawn for u (``--pairs``).
        seed: the seed of the random pairs (``--seed``): the same seed on
            the same rows gives the same result.
        estimate_u: estimate u too, from the random pairs' values
            (``--em-u``).
        probability: the chance of a true pair at the cutoff written
            (``--probability``).
        iterations: the most iterations of each estimate (``--iterations``).
        force: give the trained configuration even when the estimate has
            problems (``--force``).

    Raises:
        vorn.LinkError: the configuration or the records are wrong, or the
            estimate has problems and ``force`` is not given (the message
            lists them; the report is the error's ``report``).
    """
    text, name = config_source(config)
    files, tables = run_tables(input, reference, is_dedupe(text))
    trained, report, estimates, problems = _native.train((text, name, files), tables, pairs, seed, estimate_u,
                                                         probability, iterations)
    if problems and not force:
        error = LinkError(f"{len(problems)} problem(s) with the estimate: " + "; ".join(problems) +
                          "; force=True gives the configuration anyway", family="link")
        error.report = report  # type: ignore[attr-defined]
        raise error
    frame = pd.DataFrame(estimates, columns=["comparison", "outcome", "m", "u", "weight"])
    return Trained(tomllib.loads(trained), trained, report, frame, list(problems))
