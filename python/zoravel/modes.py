"""Mode names of the Python interface and the numbers of the C interface behind them."""
from __future__ import annotations

import enum
from typing import Optional, Union

from ._native import core


class Mode(enum.IntEnum):
    """What a handle sends and listens to; the values are the C interface's mode numbers."""

    AUDIBLE = core.ZORAVEL_MODE_AUDIBLE  #: about 3.3 to 9.8 kHz
    NONAUDIBLE = core.ZORAVEL_MODE_NONAUDIBLE  #: about 17.8 to 20.0 kHz
    COMPRESSION = core.ZORAVEL_MODE_COMPRESSION  #: about 14.0 to 15.7 kHz, survives lossy codecs
    ALL = core.ZORAVEL_MODE_ALL  #: sends non-audible, listens to audible, non-audible, compression
    CUSTOM = core.ZORAVEL_MODE_CUSTOM  #: base frequency and spacing chosen by the caller


ModeLike = Union[str, Mode]

# The plan a message arrived on, as the decoder reports it (not a mode number).
_BANDS = {0: "audible", 1: "nonaudible", 2: "compression", 3: "custom"}


def parse_mode(mode: ModeLike) -> Mode:
    """Turns "audible", "non-audible", "nonaudible", "compression", "all", "custom" (any case,
    "-" and "_" ignored) or a :class:`Mode` into a :class:`Mode`; ValueError for anything else."""
    if isinstance(mode, Mode):
        return mode
    if isinstance(mode, str):
        key = mode.strip().lower().replace("-", "").replace("_", "")
        for member in Mode:
            if member.name.lower() == key:
                return member
    names = ", ".join(repr(member.name.lower()) for member in Mode)
    raise ValueError(f"unknown mode {mode!r}; expected one of {names}")


def band_name(band_code: int) -> Optional[str]:
    """The name of the plan with the decoder's band code, None while it is not known."""
    return _BANDS.get(band_code)
