"""The custom tone plan's two settings, which the library keeps once per process."""
from __future__ import annotations

import math
import numbers
import threading
from typing import Any, Optional, Tuple

from ._native import core

DEFAULT_BASE_FREQUENCY = 12000.0  # Hz, the library's value at load
DEFAULT_SPACING = 1

#: Held from setting the custom plan until the handle built on it has taken it. The library keeps
#: the custom plan once per process and each handle takes it when it is built; any thread may run
#: between those two calls (and during calls through ctypes), so without the lock another thread's
#: plan could come between them.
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
