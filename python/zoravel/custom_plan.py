"""The custom tone plan's two settings, which the library keeps once per process."""
from __future__ import annotations

import math
import numbers
import threading
from typing import Any, Optional, Tuple

from ._native import core

DEFAULT_BASE_FREQUENCY = 12000.0  # Hz, the library's value at load
DEFAULT_SPACING = 1

#: Held while a handle is made or encodes, from setting the custom plan it reads on. The library
#: keeps the custom plan once per process, and every encoder and decoder it builds recomputes
#: process-wide tone-plan units from its own rate; the calls through ctypes let other threads
#: run meanwhile, and any thread may run between two calls, so without the lock another
#: thread's plan or rate could come between a handle and the values it reads.
plan_lock = threading.Lock()


def check_custom_plan(base_frequency: Optional[float],
                      spacing: Optional[int]) -> Tuple[float, int]:
    """The custom plan's base frequency (Hz, finite, above 0) and spacing (an int)."""
    base = DEFAULT_BASE_FREQUENCY if base_frequency is None else base_frequency
    step = DEFAULT_SPACING if spacing is None else spacing
    if isinstance(base, bool) or not isinstance(base, numbers.Real):
        raise TypeError(f"custom_base_frequency must be a number, not {type(base).__name__}")
    if not math.isfinite(float(base)) or float(base) <= 0.0:
        raise ValueError(f"custom_base_frequency must be a finite number of Hz above 0, "
                         f"got {base!r}")
    if isinstance(step, bool) or not isinstance(step, numbers.Integral):
        raise TypeError(f"custom_spacing must be an int, not {type(step).__name__}")
    if not -2**31 <= int(step) < 2**31:
        raise ValueError(f"custom_spacing must fit in 32 bits, got {step!r}")
    return float(base), int(step)


def apply_custom_plan(base_frequency: float, spacing: int, handle: Any) -> None:
    """Stores the custom plan for the whole process (and rebuilds a custom handle's pair)."""
    core.ZORAVEL_SetCustomBaseFreq(base_frequency, spacing, handle)
